// Type declarations for `window.Extension`, the object that tessel gives every page it shows in
// a task pane or a web dialog (and every page of a host browser group that carries it).
//
// Calling rules that hold for every function:
// - Each call is a synchronous native call. A function that answers through a callback calls it
//   once, before it returns; `onThemeChange` calls it again on every later theme change.
// - Arguments are converted to their declared type: a string argument takes the text of what is
//   passed, read up to its first NUL character; an integer argument drops the fraction and wraps
//   to 32 bits (NaN and infinities read as 0); a boolean argument takes the truth of the value.
// - A call with the wrong number of arguments is refused: nothing happens and the result is
//   `undefined`. Functions without arguments ignore any; `getAppStatus`, `runApp` and
//   `runAppByCallChain` need at least one and ignore the rest.
// - Failures of the work never throw: boolean queries answer `false`, text queries an empty or
//   default text, actions do nothing, and callback functions receive an envelope with code 1999.
// - Passing `null` or `undefined` for a callback does the work and calls nothing.
//
// extension-promise.js (beside this file) wraps the object in promises that parse the JSON
// texts and reject on failures and refusals.

declare namespace Tessel {
    /** Marks a string whose content is the JSON text of a `T`; `JSON.parse` it to read it. */
    type JsonText<T> = string & { readonly __jsonOf?: T };

    /** The success form of the callback envelope. */
    interface EnvelopeSuccess<T> {
        code: 0;
        data: T;
    }

    /** The texts of a failed account lookup. */
    type AccountErrorMessage =
        | "zemra app or account sdk proxy are not working"
        | "account are not working"
        | "account privileges are not working";

    /** The failure form of the callback envelope: no `data`. */
    interface EnvelopeFailure {
        code: 1999;
        error_msg: AccountErrorMessage;
    }

    /** What a callback function receives, parsed. */
    type Envelope<T> = EnvelopeSuccess<T> | EnvelopeFailure;

    /** A page function that receives the JSON text of an envelope. */
    type Callback<T> = (envelopeText: JsonText<Envelope<T>>) => void;

    /** The host application's colour, each component 0 to 255. */
    interface Color {
        a: number;
        b: number;
        g: number;
        r: number;
    }

    /** The result of `calculateFormula`. */
    interface FormulaResult {
        /** True when the host compiled and evaluated the formula without error. */
        calculateResult: boolean;
        /**
         * The result as text: a number in the host's general format, a string in double quotes,
         * an array as `{1,2;3,4}` (cut once the text reaches 50 characters, then without the
         * closing brace), `"#VALUE!"` for the value error, and `"#VALUE"` when nothing came out.
         */
        calculateValue: string;
    }

    /** The result of `getAppStatus`. */
    interface AppStatus {
        /** Whether the suite knows the app id. */
        appStatus: boolean;
    }

    /** The result of `runApp` and `runAppByCallChain`. */
    interface AppRunStatus {
        /** Whether the start request was handed over; not whether the app started. */
        appRunStatus: boolean;
    }

    /** The payload of `isVip`. */
    interface VipInfo {
        is_vip: boolean;
    }

    /** The payload of `getPurchaseSkuInfo`. */
    interface PurchaseSkuInfo {
        /** The purchased ids in ascending order, joined by "|" (e.g. "12|40|vip_pro"); "" for none. */
        purchase_sku: string;
    }

    type Theme = "dark" | "light";

    /** The payload of `getSystemInfo`; every value is a string, "" when the host has none. */
    interface SystemInfo {
        SDKVersion: "1.0.1";
        platform: "PC";
        /** The suite's distribution channel. */
        channel: string;
        /** The suite's product version. */
        version: string;
        deviceKey: string;
        theme: Theme;
    }

    /** The payload of each `onThemeChange` notification. */
    interface ThemeInfo {
        theme: Theme;
    }

    interface Extension {
        /** A probe that always answers "OK". */
        test(): "OK";

        /** The host application's colour as JSON `{"a","b","g","r"}`. */
        getColor(): JsonText<Color>;

        /**
         * Evaluates a formula in the current sheet and cell of the active workbook. The leading
         * "=" is optional. Without a workbook the result is false with "#VALUE".
         */
        calculateFormula(formula: string): JsonText<FormulaResult>;

        /** Whether the suite knows the app; false for an empty id. */
        getAppStatus(appId: string): JsonText<AppStatus>;

        /** Starts the app through the host's app runner; false for an empty or unknown id. */
        runApp(appId: string): JsonText<AppRunStatus>;

        /** Hands the start to the host's app center; false for an empty id or no app center. */
        runAppByCallChain(appId: string): JsonText<AppRunStatus>;

        /**
         * Shows a host message box (size in device-independent pixels) with one button and
         * returns at once; the button pressed is not reported. While 16 boxes are open it shows
         * none and the console says so.
         */
        msgBox(width: number, height: number, title: string, content: string, buttonText: string): void;

        /**
         * Reads an integer setting of the group `tessel/<group>/<key>` (`tessel/<key>` for an
         * empty group); `defaultValue` when none is stored, 0 for a stored value that is no number.
         * Group and key are names, not paths.
         */
        readRegInt(group: string, key: string, defaultValue: number): number;

        /**
         * Stores an integer setting that survives restarts. A call with an empty key, or with a
         * group or key name longer than 128 UTF-16 units, holding "/" or "\" or a lone
         * surrogate, is refused.
         */
        writeRegInt(group: string, key: string, value: number): void;

        /** The signed-in user's id; "" when nobody is signed in. */
        getUserId(): string;

        /** Whether a user is signed in. */
        isLogin(): boolean;

        /** Starts the host's sign-in flow; ask `isLogin()` later for the outcome. */
        login(bizSrc: string, silent: boolean): void;

        /** Calls back with `{"is_vip": boolean}`, or a failure envelope when the account lookup fails. */
        isVip(callback: Callback<VipInfo> | null | undefined): void;

        /** Calls back with the purchased ids, or a failure envelope when the account lookup fails. */
        getPurchaseSkuInfo(callback: Callback<PurchaseSkuInfo> | null | undefined): void;

        /**
         * Opens the payment page in a payment dialog; an empty `payconfig` means "varo_super19".
         * Every call opens a new dialog.
         */
        buyVaroVip(csource: string, position: string, payconfig: string): void;

        /**
         * Starts the suite's own membership purchase flow; an empty `csource` means "pc_viparea",
         * an empty `payconfig` "pc_vip".
         */
        buyPlimVip(csource: string, position: string, payconfig: string): void;

        /** Calls back with the system information; it never fails. */
        getSystemInfo(callback: Callback<SystemInfo> | null | undefined): void;

        /**
         * Subscribes this page to theme changes: the callback receives `{"code":0,"data":{"theme"}}`
         * on every later change. A second call replaces the function.
         */
        onThemeChange(callback: Callback<ThemeInfo> | null | undefined): void;

        /** Ends this page's theme subscription. */
        offThemeChange(): void;

        /** Opens an http or https address in the system's browser; other addresses open nothing. */
        openWebUrl(url: string): void;

        /**
         * Opens a frameless web dialog; true when it was shown. The size is clamped to 420 to 700
         * by 206 to 600 pixels and the title cut to 15 characters; false, and no dialog, for an
         * empty title, a size not above 0 or while 16 dialogs are open. Pass an absolute `url`,
         * e.g. `new URL("dialog.html", location.href).href`: the dialog has no base to resolve
         * against.
         */
        showDialog(url: string, title: string, width: number, height: number, modal: boolean): boolean;

        /** Hides the active web dialog; a page can hide its own dialog. */
        hideDialog(): void;

        /** Shows the last hidden dialog again, with its page as it was. */
        reshowDialog(): void;

        /**
         * Shows the page in the task pane of the current main window (one pane per window, reused)
         * and true; the title is cut to 8 characters; false for an empty title.
         */
        showTaskPane(url: string, title: string): boolean;

        /**
         * Posts a usage event. `params` is the text of a JSON object whose members become the
         * event's parameters (as text; null, arrays and objects as ""); other text posts none.
         */
        dataCollect(eventName: string, params: string): void;

        /** Closes the ribbon tab `CT_app_<appName>` of the current main window; false when there is none. */
        closeRibbon(appName: string): boolean;

        /** Opens the feedback page for the product. */
        feedback(productName: string): void;

        /** Names the app the page runs as; its plug-in version goes with the page's events. */
        setAppName(appName: string): void;
    }
}

/**
 * Present from a page's first script on, in the main frame of every page that tessel shows. A
 * host may give a page only some of the functions (sx's function policy): the others are absent.
 */
declare var Extension: Tessel.Extension;
