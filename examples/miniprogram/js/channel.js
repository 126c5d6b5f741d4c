// The pane and its dialogs talk over one BroadcastChannel, without the host: every page of the
// same origin that opens a channel of this name receives what the others post (never its own
// messages). A message is a structured clone, here {from, type, text}; it arrives only at pages
// that are open, so each page announces itself when it starts.
function openSampleChannel(me, list, onMessage) {
  'use strict';
  var channel = new BroadcastChannel('miniprogram-sample');

  function show(message) {
    var item = document.createElement('li');
    item.textContent = message.from + ': ' + message.text;
    list.appendChild(item);
    // sx --console shows this line in the terminal too.
    console.info('miniprogram: ' + me + ' received ' + message.type + ' from the ' +
        message.from + ': ' + message.text);
  }

  channel.onmessage = function (event) {
    var message = event.data;
    if (!message || typeof message.type !== 'string' || typeof message.text !== 'string')
      return;
    show(message);
    if (onMessage)
      onMessage(message);
  };

  return {
    send: function (type, text) {
      channel.postMessage({from: me, type: type, text: text});
    }
  };
}
