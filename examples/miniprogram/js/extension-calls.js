// The 28 functions of window.Extension with the arguments this sample passes. A page author
// copies what they need; each entry says how the answer comes back:
//   "result"   the function returns it;
//   "callback" the host calls the function passed as the last argument with a JSON text;
//   "none"     the function answers nothing (it acts on the host).
var here = location.href.replace(/[^/]*$/, '');
var EXTENSION_CALLS = [
  {name: 'test', args: [], answer: 'result'},
  {name: 'getColor', args: [], answer: 'result'},
  {name: 'calculateFormula', args: ['=SUM(1,2,3)*2'], answer: 'result'},
  {name: 'getAppStatus', args: ['budget'], answer: 'result'},
  {name: 'runApp', args: ['budget'], answer: 'result'},
  {name: 'runAppByCallChain', args: ['charts'], answer: 'result'},
  {name: 'msgBox', args: [360, 180, 'Sample', 'Hello from the mini program.', 'OK'], answer: 'none'},
  {name: 'readRegInt', args: ['sample', 'clicks', 0], answer: 'result'},
  {name: 'writeRegInt', args: ['sample', 'clicks', 42], answer: 'none'},
  {name: 'getUserId', args: [], answer: 'result'},
  {name: 'isLogin', args: [], answer: 'result'},
  {name: 'login', args: ['miniprogram', true], answer: 'none'},
  {name: 'isVip', args: [], answer: 'callback'},
  {name: 'getPurchaseSkuInfo', args: [], answer: 'callback'},
  {name: 'buyVaroVip', args: ['miniprogram', 'sample_button', '{}'], answer: 'none'},
  {name: 'buyPlimVip', args: ['miniprogram', 'sample_button', '{}'], answer: 'none'},
  {name: 'getSystemInfo', args: [], answer: 'callback'},
  {name: 'onThemeChange', args: [], answer: 'callback'},
  {name: 'offThemeChange', args: [], answer: 'none'},
  {name: 'openWebUrl', args: ['https://example.org/'], answer: 'none'},
  {name: 'showDialog', args: [here + 'dialog.html', 'Sample dialog', 480, 320, false], answer: 'result'},
  {name: 'hideDialog', args: [], answer: 'none'},
  {name: 'reshowDialog', args: [], answer: 'none'},
  {name: 'showTaskPane', args: [here + 'second.html', 'Second'], answer: 'result'},
  {name: 'dataCollect', args: ['sample_click', '{"button":"dataCollect"}'], answer: 'none'},
  {name: 'closeRibbon', args: ['charts'], answer: 'result'},
  {name: 'feedback', args: ['sample mini program'], answer: 'none'},
  {name: 'setAppName', args: ['budget'], answer: 'none'}
];
