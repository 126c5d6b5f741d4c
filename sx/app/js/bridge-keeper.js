// The bridge's keeper, injected at document creation into an isolated world of the main frame:
// no script of the page can read or replace anything here, whenever it runs. It opens the
// document with the page key, keeps the document's key, and sends the page side's calls to the
// host as synchronous prompts. It and the page side (bridge.js) share nothing but DOM events of
// the window, whose details are texts:
//   @CHANNEL@call     page -> keeper: a request text; the keeper answers with ...answer
//   @CHANNEL@describe page -> keeper: asks for the extensions; the keeper answers with ...ready
//   @CHANNEL@ready    keeper -> page: {"ext": [{"name": ..., "fns": [[name, id], ...]}]}
//   @CHANNEL@deliver  keeper -> page: [function number, [arguments]], a later callback
(function () {
  'use strict';
  var CHANNEL = '@CHANNEL@';
  var ask = window.prompt;
  var parse = JSON.parse;
  var stringify = JSON.stringify;

  function post(type, text) {
    window.dispatchEvent(new CustomEvent(CHANNEL + type, {detail: text}));
  }

  var hello = null;
  try {
    hello = parse(ask.call(window, '@PAGE_KEY@', '[0]'));
  } catch (error) {
    return;
  }
  if (!hello || typeof hello.key !== 'string' || !Array.isArray(hello.ext))
    return;
  var documentKey = hello.key;
  var documentNumber = hello.doc;
  var description = stringify({ext: hello.ext});

  window.addEventListener(CHANNEL + 'call', function (event) {
    if (typeof event.detail !== 'string')
      return;
    var answer = ask.call(window, documentKey, event.detail);
    post('answer', typeof answer === 'string' ? answer : '');
  });
  window.addEventListener(CHANNEL + 'describe', function () { post('ready', description); });
  // Called by the host (in this world only) for callbacks made after their call returned.
  window['@DELIVER@'] = function (document, text) {
    if (document === documentNumber && typeof text === 'string')
      post('deliver', text);
  };
  // The page side may have started first and be waiting; else it asks when it starts.
  post('ready', description);
})();
