// Uses every function of window.Extension and of the promise wrapper the way a page would; it
// must type-check under --strict.
import extension, { ExtensionError, signatures, wrapExtension } from "../../sdk/js/extension-promise.js";

function envelopeData<T>(text: Tessel.JsonText<Tessel.Envelope<T>>): T | string {
    const envelope: Tessel.Envelope<T> = JSON.parse(text);
    return envelope.code === 0 ? envelope.data : envelope.error_msg;
}

export function direct(): void {
    const ok: "OK" = Extension.test();
    const color: Tessel.Color = JSON.parse(window.Extension.getColor());
    const formula: Tessel.FormulaResult = JSON.parse(Extension.calculateFormula("=SUM(A1:A3)"));
    const known: Tessel.AppStatus = JSON.parse(Extension.getAppStatus("budget"));
    const started: Tessel.AppRunStatus = JSON.parse(Extension.runApp("budget"));
    const handed: Tessel.AppRunStatus = JSON.parse(Extension.runAppByCallChain("charts"));
    Extension.msgBox(400, 200, "Title", "Content", "OK");
    const count: number = Extension.readRegInt("calc", "runs", 0);
    Extension.writeRegInt("calc", "runs", count + 1);
    const user: string = Extension.getUserId();
    const signedIn: boolean = Extension.isLogin();
    Extension.login("sample", true);
    Extension.isVip(text => {
        const envelope: Tessel.Envelope<Tessel.VipInfo> = JSON.parse(text);
        if (envelope.code === 0) {
            const member: boolean = envelope.data.is_vip;
            console.log(member);
        } else {
            const code: 1999 = envelope.code;
            const message: Tessel.AccountErrorMessage = envelope.error_msg;
            console.log(code, message);
        }
    });
    Extension.getPurchaseSkuInfo(text => console.log(envelopeData(text)));
    Extension.getPurchaseSkuInfo(null);
    Extension.buyVaroVip("sample", "pane", "");
    Extension.buyPlimVip("sample", "pane", "");
    Extension.getSystemInfo(text => {
        const info = envelopeData(text);
        if (typeof info !== "string") {
            const theme: Tessel.Theme = info.theme;
            const sdk: "1.0.1" = info.SDKVersion;
            const platform: "PC" = info.platform;
            console.log(theme, sdk, platform, info.channel, info.version, info.deviceKey);
        }
    });
    Extension.onThemeChange(text => {
        const change = envelopeData(text);
        if (typeof change !== "string")
            document.body.dataset.theme = change.theme;
    });
    Extension.offThemeChange();
    Extension.openWebUrl("https://example.org/");
    const shown: boolean = Extension.showDialog(new URL("dialog.html", location.href).href, "Dialog", 420, 300, false);
    Extension.hideDialog();
    Extension.reshowDialog();
    const pane: boolean = Extension.showTaskPane(location.href, "Pane");
    Extension.dataCollect("sample_event", JSON.stringify({ k: "v" }));
    const closed: boolean = Extension.closeRibbon("budget");
    Extension.feedback("sample");
    Extension.setAppName("budget");
    console.log(ok, color.a + color.r + color.g + color.b, formula.calculateResult, formula.calculateValue,
                known.appStatus, started.appRunStatus, handed.appRunStatus, user, signedIn, shown, pane, closed);
}

export async function promised(): Promise<void> {
    const ok: "OK" = await extension.test();
    const color: Tessel.Color = await extension.getColor();
    const { calculateResult, calculateValue } = await extension.calculateFormula("=1+1");
    const known: boolean = (await extension.getAppStatus("budget")).appStatus;
    const started: boolean = (await extension.runApp("budget")).appRunStatus;
    const handed: boolean = (await extension.runAppByCallChain("charts")).appRunStatus;
    await extension.msgBox(400, 200, "Title", "Content", "OK");
    const count: number = await extension.readRegInt("calc", "runs", 0);
    await extension.writeRegInt("calc", "runs", count + 1);
    const user: string = await extension.getUserId();
    const signedIn: boolean = await extension.isLogin();
    await extension.login("sample", false);
    try {
        const member: boolean = (await extension.isVip()).is_vip;
        console.log(member);
    } catch (error) {
        if (error instanceof ExtensionError)
            console.log(error.functionName, error.code, error.message);
    }
    const skus: string = (await extension.getPurchaseSkuInfo()).purchase_sku;
    await extension.buyVaroVip("sample", "pane", "");
    await extension.buyPlimVip("sample", "pane", "");
    const info: Tessel.SystemInfo = await extension.getSystemInfo();
    await extension.onThemeChange(({ theme }) => { document.body.dataset.theme = theme; });
    await extension.offThemeChange();
    await extension.openWebUrl("https://example.org/");
    const shown: boolean = await extension.showDialog("https://example.org/d", "Dialog", 420, 300, true);
    await extension.hideDialog();
    await extension.reshowDialog();
    const pane: boolean = await extension.showTaskPane("https://example.org/p", "Pane");
    await extension.dataCollect("sample_event", "{}");
    const closed: boolean = await extension.closeRibbon("budget");
    await extension.feedback("sample");
    await extension.setAppName("budget");
    const other = wrapExtension(() => window.Extension);
    const kinds: string[] = signatures.msgBox.parameters.map(p => p.kind);
    console.log(ok, color, calculateResult, calculateValue, known, started, handed, user, signedIn, skus,
                info.theme, shown, pane, closed, other, kinds);
}
