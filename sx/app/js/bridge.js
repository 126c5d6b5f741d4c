// The page's side of the bridge, injected at document creation into the main world of the main
// frame: defines the group's extensions (window.Extension) before any script of the page runs.
// It holds no key: each call goes as a text to the keeper (bridge-keeper.js, an isolated world)
// in a window event, synchronously, and the keeper's answer comes back the same way.
(function () {
  'use strict';
  // protocol: begin (the wire format's names, checked against SxBridgeProtocol by a test)
  var OP_CALL = 1;
  var ANSWER_STATUS = 0;
  var ANSWER_HAS_VALUE = 1;
  var ANSWER_VALUE = 2;
  var ANSWER_CALLBACKS = 3;
  var ANSWER_RELEASED = 4;
  var ANSWER_REFUSAL = 5;
  var STATUS_REFUSED = 1;
  var TAG_FUNCTION = 'f';
  var TAG_NUMBER = 'n';
  var TAG_OBJECT = 'o';
  var EVENT_CALL = 'call';
  var EVENT_ANSWER = 'answer';
  var EVENT_DESCRIBE = 'describe';
  var EVENT_READY = 'ready';
  var EVENT_DELIVER = 'deliver';
  // protocol: end
  var CHANNEL = '@CHANNEL@';
  // Taken now, so a page that replaces them later does not break its own calls.
  var apply = Reflect.apply;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var addListener = EventTarget.prototype.addEventListener;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var Event = CustomEvent;
  var Target = EventTarget;
  var RUN = 'run';
  var warn = console.warn;
  var functions = new Map(); // number -> page function
  var numbers = new Map();   // page function -> number
  var nextNumber = 1;
  var answerText = null;
  var defined = false;

  function post(type, text) {
    apply(dispatch, window, [new Event(CHANNEL + type, {detail: text})]);
  }

  function listen(type, handler) {
    apply(addListener, window, [CHANNEL + type, function (event) {
      if (typeof event.detail === 'string')
        handler(event.detail);
    }]);
  }

  // The answer's text; '' when the browser blocked the keeper's prompt, null when nothing
  // answered at all (document.open() drops the window's listeners, the keeper's and ours).
  function request(payload) {
    answerText = null;
    post(EVENT_CALL, payload);
    var text = answerText;
    answerText = null;
    return text;
  }

  function unanswered(text) {
    return text === null
        ? 'not called: the document lost its bridge (document.open() removes it)'
        : 'not called: the browser takes no calls while the page unloads ' +
          '(beforeunload, pagehide, unload)';
  }

  function tagged(tag, value) {
    var object = {};
    object[tag] = value;
    return object;
  }

  function encode(value) {
    switch (typeof value) {
    case 'string':
    case 'boolean':
      return value;
    case 'number':
      return isFinite(value) ? value : tagged(TAG_NUMBER, String(value));
    case 'function': {
      var number = numbers.get(value);
      if (number === undefined) {
        number = nextNumber++;
        numbers.set(value, number);
        functions.set(number, value);
      }
      return tagged(TAG_FUNCTION, number);
    }
    case 'undefined':
      return null;
    default:
      return value === null ? null : tagged(TAG_OBJECT, 1);
    }
  }

  // The page's function runs as the listener of an event of its own: what it throws is reported
  // as uncaught at the page's own line, and the call goes on.
  function invoke(fn, args) {
    if (fn === undefined)
      return;
    var target = new Target();
    apply(addListener, target, [RUN, function () { apply(fn, null, args); }]);
    apply(dispatch, target, [new Event(RUN)]);
  }

  function callPage(number, args) {
    invoke(functions.get(number), args);
  }

  function release(list) {
    for (var j = 0; j < list.length; ++j) {
      var fn = functions.get(list[j]);
      functions.delete(list[j]);
      if (fn !== undefined && numbers.get(fn) === list[j])
        numbers.delete(fn);
    }
  }

  function settle(answer, name) {
    if (!answer)
      return undefined;
    // A refusal keeps its documented result (undefined) and tells the console why.
    if (answer[ANSWER_STATUS] === STATUS_REFUSED && typeof answer[ANSWER_REFUSAL] === 'string')
      apply(warn, console, [name + ': ' + answer[ANSWER_REFUSAL]]);
    // The releases are of the call's end, before its callbacks run: a callback that hands its
    // own function to a new call gives it a new number, which the new call keeps.
    var callbacks = answer[ANSWER_CALLBACKS] || [];
    var due = new Array(callbacks.length);
    for (var i = 0; i < callbacks.length; ++i)
      due[i] = functions.get(callbacks[i][0]);
    if (answer[ANSWER_RELEASED])
      release(answer[ANSWER_RELEASED]);
    for (var k = 0; k < due.length; ++k)
      invoke(due[k], callbacks[k][1]);
    return answer[ANSWER_HAS_VALUE] ? answer[ANSWER_VALUE] : undefined;
  }

  function nativeFunction(extension, id, name) {
    return function () {
      var count = arguments.length;
      var args = new Array(count);
      for (var i = 0; i < count; ++i)
        args[i] = encode(arguments[i]);
      var text = request(stringify([OP_CALL, extension, id, args]));
      if (!text) {
        apply(warn, console, [name + ': ' + unanswered(text)]);
        return undefined;
      }
      return settle(parse(text), name);
    };
  }

  function define(description) {
    if (defined || !description || !Array.isArray(description.ext))
      return;
    defined = true;
    for (var e = 0; e < description.ext.length; ++e) {
      var object = {};
      var list = description.ext[e].fns;
      for (var f = 0; f < list.length; ++f)
        object[list[f][0]] = nativeFunction(e, list[f][1], description.ext[e].name + '.' + list[f][0]);
      defineProperty(window, description.ext[e].name, {
        value: freeze(object), enumerable: true, writable: false, configurable: false
      });
    }
  }

  listen(EVENT_ANSWER, function (text) { answerText = text; });
  listen(EVENT_READY, function (text) { define(parse(text)); });
  listen(EVENT_DELIVER, function (text) {
    var delivery = parse(text);
    callPage(delivery[0], delivery[1]);
  });
  post(EVENT_DESCRIBE, '');
})();
