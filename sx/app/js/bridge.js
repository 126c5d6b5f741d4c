// Injected at document creation into the main frame of every page of a browsers group: defines
// the group's extensions (window.Extension) before any script of the page runs. Calls go to the
// host synchronously through prompt() with the page's secret; the host answers
// [status, hasValue, value, callbacks, released].
(function () {
  'use strict';
  var SECRET = '@SECRET@';
  var DELIVER = '@DELIVER@';
  var ask = window.prompt;
  // Taken now: the page's own scripts may replace what they find later (Function.prototype.call
  // among them) and would see the secret.
  var apply = Reflect.apply;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var functions = new Map(); // number -> page function
  var numbers = new Map();   // page function -> number
  var nextNumber = 1;
  var doc = -1;

  function request(payload) {
    var text = apply(ask, window, [SECRET, payload]);
    return typeof text === 'string' ? parse(text) : null;
  }

  function encode(value) {
    switch (typeof value) {
    case 'string':
    case 'boolean':
      return value;
    case 'number':
      return isFinite(value) ? value : {n: String(value)};
    case 'function': {
      var number = numbers.get(value);
      if (number === undefined) {
        number = nextNumber++;
        numbers.set(value, number);
        functions.set(number, value);
      }
      return {f: number};
    }
    case 'undefined':
      return null;
    default:
      return value === null ? null : {o: 1};
    }
  }

  function rethrowLater(error) {
    setTimeout(function () { throw error; }, 0);
  }

  function callPage(number, args) {
    var fn = functions.get(number);
    if (fn === undefined)
      return;
    try {
      apply(fn, null, args);
    } catch (error) {
      rethrowLater(error);
    }
  }

  function settle(answer) {
    if (!answer)
      return undefined;
    var callbacks = answer[3];
    if (callbacks) {
      for (var i = 0; i < callbacks.length; ++i)
        callPage(callbacks[i][0], callbacks[i][1]);
    }
    var released = answer[4];
    if (released) {
      for (var j = 0; j < released.length; ++j) {
        var fn = functions.get(released[j]);
        functions.delete(released[j]);
        if (fn !== undefined && numbers.get(fn) === released[j])
          numbers.delete(fn);
      }
    }
    return answer[1] ? answer[2] : undefined;
  }

  function nativeFunction(extension, id) {
    return function () {
      var count = arguments.length;
      var args = new Array(count);
      for (var i = 0; i < count; ++i)
        args[i] = encode(arguments[i]);
      return settle(request(stringify([1, extension, id, args])));
    };
  }

  defineProperty(window, DELIVER, {
    value: function (document, number, args) {
      if (document === doc)
        callPage(number, args);
    },
    enumerable: false, writable: false, configurable: false
  });

  var hello = request('[0]');
  if (!hello || !hello.ext)
    return;
  doc = hello.doc;
  for (var e = 0; e < hello.ext.length; ++e) {
    var object = {};
    var list = hello.ext[e].fns;
    for (var f = 0; f < list.length; ++f)
      object[list[f][0]] = nativeFunction(e, list[f][1]);
    defineProperty(window, hello.ext[e].name, {
      value: freeze(object), enumerable: true, writable: false, configurable: false
    });
  }
})();
