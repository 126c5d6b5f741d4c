// Declarations of extension-promise.js: `window.Extension` as promises.
/// <reference path="./index.d.ts" />

/**
 * Why a wrapped call rejected: a failure envelope (`code` 1999, the message is its `error_msg`),
 * a call the native object would refuse (wrong argument count, more than 64 arguments, a
 * settings key that is empty or a group or key name the store cannot keep: no `code`), a call
 * with a result that the host refused and answered nothing (its console says why), a text answer
 * that is no JSON, a function the host does not give the page, or a page outside a tessel host.
 */
export class ExtensionError extends Error {
    readonly name: "ExtensionError";
    /** The native function that was called. */
    readonly functionName: keyof Tessel.Extension;
    /** The envelope's code for a failure envelope; undefined otherwise. */
    readonly code: number | undefined;
}

export type ArgumentKind = "string" | "int" | "boolean" | "function";
export type ResultKind = "string" | "json" | "boolean" | "int" | "none";

export interface Signature {
    readonly name: keyof Tessel.Extension;
    readonly parameters: ReadonlyArray<{ readonly name: string; readonly kind: ArgumentKind }>;
    /** Further arguments are ignored rather than refused. */
    readonly restIgnored: boolean;
    readonly result: ResultKind;
}

/** The declared shape of each native function: what the wrapper checks calls against. */
export const signatures: { readonly [name in keyof Tessel.Extension]: Signature };

/**
 * `Tessel.Extension` with every function answering a promise. JSON texts resolve parsed; the
 * callback functions take no callback and resolve with the envelope's data. Every function
 * rejects with an `ExtensionError` when the native object would refuse the call. A function
 * without a result cannot tell a refusal by the host itself (a call over 8 MiB, a settings key
 * beyond the bounds, a call while the page unloads) from success: it resolves, and the console
 * says why.
 */
export interface PromiseExtension {
    test(): Promise<"OK">;
    getColor(): Promise<Tessel.Color>;
    calculateFormula(formula: string): Promise<Tessel.FormulaResult>;
    getAppStatus(appId: string): Promise<Tessel.AppStatus>;
    runApp(appId: string): Promise<Tessel.AppRunStatus>;
    runAppByCallChain(appId: string): Promise<Tessel.AppRunStatus>;
    msgBox(width: number, height: number, title: string, content: string, buttonText: string): Promise<void>;
    readRegInt(group: string, key: string, defaultValue: number): Promise<number>;
    /**
     * Rejects for an empty key and for a group or key name the native object refuses (longer
     * than 128 UTF-16 units, holding "/" or "\", or a lone surrogate).
     */
    writeRegInt(group: string, key: string, value: number): Promise<void>;
    getUserId(): Promise<string>;
    isLogin(): Promise<boolean>;
    login(bizSrc: string, silent: boolean): Promise<void>;
    /** Rejects with the envelope's error_msg when the account lookup fails. */
    isVip(): Promise<Tessel.VipInfo>;
    /** Rejects with the envelope's error_msg when the account lookup fails. */
    getPurchaseSkuInfo(): Promise<Tessel.PurchaseSkuInfo>;
    buyVaroVip(csource: string, position: string, payconfig: string): Promise<void>;
    buyPlimVip(csource: string, position: string, payconfig: string): Promise<void>;
    getSystemInfo(): Promise<Tessel.SystemInfo>;
    /**
     * Calls `listener` with every later theme change; resolves once subscribed. A second call
     * replaces the listener; `offThemeChange` ends the subscription.
     */
    onThemeChange(listener: (change: Tessel.ThemeInfo) => void): Promise<void>;
    offThemeChange(): Promise<void>;
    openWebUrl(url: string): Promise<void>;
    showDialog(url: string, title: string, width: number, height: number, modal: boolean): Promise<boolean>;
    hideDialog(): Promise<void>;
    reshowDialog(): Promise<void>;
    showTaskPane(url: string, title: string): Promise<boolean>;
    dataCollect(eventName: string, params: string): Promise<void>;
    closeRibbon(appName: string): Promise<boolean>;
    feedback(productName: string): Promise<void>;
    setAppName(appName: string): Promise<void>;
}

/**
 * Wraps a native extension object, or a function that answers it at each call; by default
 * `globalThis.Extension`, looked up at each call.
 */
export function wrapExtension(source?: Tessel.Extension | (() => Tessel.Extension | undefined)): PromiseExtension;

/** `window.Extension` as promises. */
declare const extension: PromiseExtension;
export default extension;
