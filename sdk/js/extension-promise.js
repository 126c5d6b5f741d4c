// Promises around window.Extension, as a plain ES module (no build step):
//
//   import extension from './extension-promise.js';
//   // in an async function (sx's Chromium has no top-level await):
//   const { calculateValue } = await extension.calculateFormula('=SUM(A1:A3)');
//
// Every function of the native object is here under its own name and returns a promise:
// - a JSON text result (getColor, calculateFormula, getAppStatus, runApp, runAppByCallChain)
//   resolves parsed;
// - a callback function (isVip, getPurchaseSkuInfo, getSystemInfo) takes no callback here and
//   resolves with the envelope's data, or rejects with an ExtensionError whose message is the
//   envelope's error_msg and whose code is its code (1999);
// - onThemeChange(listener) calls the listener with each notification's data ({theme});
// - a call the native object would refuse (wrong argument count, more than 64 arguments,
//   writeRegInt with an empty key or a name the store cannot keep) rejects with an
//   ExtensionError that says what was expected, and so does a call with a result that answers
//   none (refused by the host: the console says why).

// Argument kinds: string, int, boolean, function; "..." means that further arguments are
// ignored. Result kinds: string, json, boolean, int, none. A test compares this block with the
// add-in's own function table.
// declared functions: begin
const declared = {
    test: '... -> string',
    getColor: '... -> json',
    calculateFormula: 'formula:string -> json',
    getAppStatus: 'appId:string ... -> json',
    runApp: 'appId:string ... -> json',
    runAppByCallChain: 'appId:string ... -> json',
    msgBox: 'width:int height:int title:string content:string buttonText:string -> none',
    readRegInt: 'group:string key:string defaultValue:int -> int',
    writeRegInt: 'group:string key:string value:int -> none',
    getUserId: '... -> string',
    isLogin: '... -> boolean',
    login: 'bizSrc:string silent:boolean -> none',
    isVip: 'callback:function -> none',
    getPurchaseSkuInfo: 'callback:function -> none',
    buyVaroVip: 'csource:string position:string payconfig:string -> none',
    buyPlimVip: 'csource:string position:string payconfig:string -> none',
    getSystemInfo: 'callback:function -> none',
    onThemeChange: 'callback:function -> none',
    offThemeChange: '... -> none',
    openWebUrl: 'url:string -> none',
    showDialog: 'url:string title:string width:int height:int modal:boolean -> boolean',
    hideDialog: '... -> none',
    reshowDialog: '... -> none',
    showTaskPane: 'url:string title:string -> boolean',
    dataCollect: 'eventName:string params:string -> none',
    closeRibbon: 'appName:string -> boolean',
    feedback: 'productName:string -> none',
    setAppName: 'appName:string -> none',
};
// declared functions: end

/** A failure envelope, a refused call, or a host without the extension. */
export class ExtensionError extends Error {
    constructor(functionName, message, code) {
        super(message);
        this.name = 'ExtensionError';
        this.functionName = functionName;
        this.code = code;
    }
}

function parseSignature(name, text) {
    const [argumentPart, result] = text.split(' -> ');
    const words = argumentPart.split(' ').filter(word => word !== '');
    const restIgnored = words.length > 0 && words[words.length - 1] === '...';
    const parameters = words
        .filter(word => word !== '...')
        .map(word => {
            const [parameter, kind] = word.split(':');
            return { name: parameter, kind };
        });
    return { name, parameters, restIgnored, result };
}

/** The declared shape of each native function, by name. */
export const signatures = Object.freeze(
    Object.fromEntries(
        Object.entries(declared).map(([name, text]) => [name, Object.freeze(parseSignature(name, text))])));

// The most arguments a call may pass; the host refuses more, also for functions that ignore them.
const MAX_ARGUMENTS = 64;
// The longest settings group or key name, in UTF-16 units.
const MAX_NAME_LENGTH = 128;

function describe(signature, given) {
    if (given > MAX_ARGUMENTS)
        return `Extension.${signature.name} takes at most ${MAX_ARGUMENTS} arguments, not ${given}`;
    const list = signature.parameters.map(p => `${p.name}: ${p.kind}`).join(', ');
    const count = signature.parameters.length;
    const expected = signature.restIgnored ? `at least ${count}` : `${count}`;
    const noun = count === 1 ? 'argument' : 'arguments';
    return `Extension.${signature.name}(${list}) takes ${expected} ${noun}, not ${given}`;
}

function acceptsCount(signature, given) {
    const count = signature.parameters.length;
    return given <= MAX_ARGUMENTS && (signature.restIgnored ? given >= count : given === count);
}

function parseJson(signature, text) {
    if (typeof text !== 'string')
        throw new ExtensionError(signature.name, `Extension.${signature.name} answered no text`);
    try {
        return JSON.parse(text);
    } catch (error) {
        throw new ExtensionError(signature.name,
            `Extension.${signature.name} answered text that is no JSON: ${text.slice(0, 80)}`);
    }
}

function dataOf(signature, envelopeText) {
    const envelope = parseJson(signature, envelopeText);
    if (envelope && envelope.code === 0)
        return envelope.data;
    const message = envelope && typeof envelope.error_msg === 'string'
        ? envelope.error_msg
        : `Extension.${signature.name} failed`;
    throw new ExtensionError(signature.name, message, envelope ? envelope.code : undefined);
}

function nativeOf(source, name) {
    const native = typeof source === 'function' ? source() : source;
    if (!native)
        throw new ExtensionError(name,
            `Extension.${name} is missing: the page does not run in a tessel host`);
    if (typeof native[name] !== 'function')
        throw new ExtensionError(name,
            `Extension.${name} is missing: the host gives this page no such function`);
    return native;
}

// The callback comes before the native call returns; one that never comes would leave the
// promise pending for ever, so the call rejects instead.
function callForEnvelope(native, signature, args) {
    let delivered = false;
    let outcome;
    native[signature.name](...args, text => {
        if (delivered)
            return;
        delivered = true;
        outcome = text;
    });
    if (!delivered)
        throw new ExtensionError(signature.name, `Extension.${signature.name} did not call back`);
    return dataOf(signature, outcome);
}

function subscribe(native, signature, listener) {
    if (typeof listener !== 'function')
        throw new ExtensionError(signature.name,
            `Extension.${signature.name} takes a listener function, not ${typeof listener}`);
    native[signature.name](text => {
        let data;
        try {
            data = dataOf(signature, text);
        } catch (error) {
            return; // notifications always carry code 0; anything else is not the host's
        }
        listener(data);
    });
}

// A string argument as the native side reads it: text up to its first NUL, numbers and booleans
// as their text, anything else (null, undefined, objects, functions) as "".
function nativeText(value) {
    if (typeof value === 'string')
        return value.split('\0')[0];
    return typeof value === 'number' || typeof value === 'boolean' ? String(value) : '';
}

// Why the settings store cannot keep `name` as a name of its own, or null when it can.
function nameFault(name) {
    if (name.length > MAX_NAME_LENGTH)
        return `is longer than ${MAX_NAME_LENGTH} UTF-16 units`;
    if (/[/\\]/.test(name))
        return 'holds a "/" or "\\"';
    if (/[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/.test(name))
        return 'is not valid UTF-16 text (a lone surrogate)';
    return null;
}

function settingsRefusal(group, key) {
    if (key === '')
        return 'Extension.writeRegInt refuses an empty key';
    for (const [what, name] of [['group', group], ['key', key]]) {
        const fault = nameFault(name);
        if (fault)
            return `Extension.writeRegInt refuses a ${what} name that ${fault}`;
    }
    return null;
}

function refusal(signature, args) {
    if (signature.name === 'writeRegInt')
        return settingsRefusal(nativeText(args[0]), nativeText(args[1]));
    return null;
}

function refusedByHost(signature) {
    return new ExtensionError(signature.name,
        `Extension.${signature.name} was refused by the host (the console says why)`);
}

function callOne(source, signature, args) {
    const oneShot = signature.parameters.some(p => p.kind === 'function') &&
                    signature.name !== 'onThemeChange';
    // One-shot callbacks are the wrapper's own: the caller passes the arguments before them.
    const given = oneShot ? args.length + 1 : args.length;
    if (!acceptsCount(signature, given)) {
        const shown = oneShot ? { ...signature, parameters: signature.parameters.slice(0, -1) } : signature;
        throw new ExtensionError(signature.name, describe(shown, args.length));
    }
    const refused = refusal(signature, args);
    if (refused)
        throw new ExtensionError(signature.name, refused);
    const native = nativeOf(source, signature.name);
    if (oneShot)
        return callForEnvelope(native, signature, args);
    if (signature.name === 'onThemeChange')
        return subscribe(native, signature, args[0]);
    const answer = native[signature.name](...args);
    if (answer === undefined && signature.result !== 'none')
        throw refusedByHost(signature);
    return signature.result === 'json' ? parseJson(signature, answer) : answer;
}

/**
 * Wraps a native extension object, or a function that answers it at each call (so a page can
 * import this module before the object exists).
 */
export function wrapExtension(source = () => globalThis.Extension) {
    const wrapped = {};
    for (const signature of Object.values(signatures)) {
        wrapped[signature.name] = (...args) => {
            try {
                return Promise.resolve(callOne(source, signature, args));
            } catch (error) {
                return Promise.reject(error);
            }
        };
    }
    return Object.freeze(wrapped);
}

const extension = wrapExtension();
export default extension;
