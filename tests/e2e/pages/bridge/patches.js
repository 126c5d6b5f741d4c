// Replaces every global the bridge could use with a wrapper that keeps each text passing through
// it; keySeen() tells whether any of them was shaped like a bridge key.
var seenTexts = [];
(function () {
  var realApply = Reflect.apply;
  var realStringify = JSON.stringify;
  var realPush = Array.prototype.push;
  function note(value) {
    if (typeof value === 'string')
      realApply(realPush, seenTexts, [value]);
    else if (value && typeof value === 'object') {
      try { realApply(realPush, seenTexts, [realStringify(value)]); } catch (e) {}
    }
  }
  function wrap(owner, name) {
    var real = owner[name];
    if (typeof real !== 'function')
      return;
    owner[name] = function () {
      for (var i = 0; i < arguments.length; ++i)
        note(arguments[i]);
      var result = realApply(real, this, arguments);
      note(result);
      return result;
    };
  }
  [[Reflect, 'apply'], [Reflect, 'construct'], [Function.prototype, 'call'],
   [Function.prototype, 'apply'], [Function.prototype, 'bind'], [JSON, 'parse'],
   [JSON, 'stringify'], [window, 'prompt'], [EventTarget.prototype, 'addEventListener'],
   [EventTarget.prototype, 'dispatchEvent'], [Object, 'defineProperty'], [Object, 'freeze'],
   [Map.prototype, 'get'], [Map.prototype, 'set'], [String.prototype, 'replace'],
   [Array.prototype, 'join']].forEach(function (entry) { wrap(entry[0], entry[1]); });
  var RealCustomEvent = CustomEvent;
  window.CustomEvent = function (type, init) {
    note(type);
    if (init)
      note(init.detail);
    return new RealCustomEvent(type, init);
  };
  window.CustomEvent.prototype = RealCustomEvent.prototype;
  var realDetail = Object.getOwnPropertyDescriptor(RealCustomEvent.prototype, 'detail').get;
  Object.defineProperty(RealCustomEvent.prototype, 'detail', {
    get: function () { var value = realApply(realDetail, this, []); note(value); return value; }
  });
})();
function keySeen() {
  return seenTexts.some(function (text) { return text.indexOf('sx-bridge:') >= 0; });
}
