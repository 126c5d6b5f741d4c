// The bridge's keeper, injected at document creation into an isolated world of the main frame:
// no script of the page can read or replace anything here, whenever it runs. It opens the
// document with the page key, keeps the document's key, and sends the page side's calls to the
// host as synchronous prompts. It and the page side (bridge.js) share nothing but events of the
// window whose details are texts (the EVENT_ names below, after the page's channel name).
(function () {
  'use strict';
  // protocol: begin (the wire format's names, checked against SxBridgeProtocol by a test)
  var OP_HELLO = 0;
  var EVENT_CALL = 'call';
  var EVENT_ANSWER = 'answer';
  var EVENT_DESCRIBE = 'describe';
  var EVENT_READY = 'ready';
  var EVENT_DELIVER = 'deliver';
  // protocol: end
  var CHANNEL = '@CHANNEL@';
  var ask = window.prompt;
  var parse = JSON.parse;
  var stringify = JSON.stringify;

  function post(type, text) {
    window.dispatchEvent(new CustomEvent(CHANNEL + type, {detail: text}));
  }

  var hello = null;
  try {
    hello = parse(ask.call(window, '@PAGE_KEY@', stringify([OP_HELLO])));
  } catch (error) {
    return;
  }
  if (!hello || typeof hello.key !== 'string' || !Array.isArray(hello.ext))
    return;
  var documentKey = hello.key;
  var documentNumber = hello.doc;
  var description = stringify({ext: hello.ext});

  window.addEventListener(CHANNEL + EVENT_CALL, function (event) {
    if (typeof event.detail !== 'string')
      return;
    var answer = ask.call(window, documentKey, event.detail);
    post(EVENT_ANSWER, typeof answer === 'string' ? answer : '');
  });
  window.addEventListener(CHANNEL + EVENT_DESCRIBE, function () { post(EVENT_READY, description); });
  // Called by the host (in this world only) for callbacks made after their call returned.
  window['@DELIVER@'] = function (document, text) {
    if (document === documentNumber && typeof text === 'string')
      post(EVENT_DELIVER, text);
  };
  // The page side may have started first and be waiting; else it asks when it starts.
  post(EVENT_READY, description);
})();
