// Each marked line is a wrong call that the declarations must reject with the marked error; the
// test fails when a marked line passes or an unmarked line fails.
import extension from "../../sdk/js/extension-promise.js";

export async function wrong(): Promise<void> {
    Extension.msgBox(400, 200, "title", "content"); // expect TS2554
    Extension.readRegInt("group", "key", "7"); // expect TS2345
    Extension.test(1); // expect TS2554
    Extension.isVip(); // expect TS2554
    Extension.isVip((text: number) => console.log(text)); // expect TS2345
    Extension.login("src", "yes"); // expect TS2345
    const shown: string = Extension.showDialog("u", "t", 420, 300, false); // expect TS2322
    Extension.calculate("=1"); // expect TS2339
    const info: Tessel.SystemInfo = JSON.parse(Extension.getColor());
    const theme: "blue" = info.theme; // expect TS2322
    const value: number = (await extension.calculateFormula("=1")).calculateValue; // expect TS2322
    await extension.isVip(() => undefined); // expect TS2554
    const failure: Tessel.EnvelopeFailure = { code: 0, error_msg: "account are not working" }; // expect TS2322
    console.log(shown, theme, value, failure);
}
