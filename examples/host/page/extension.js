// window.Extension for this page: one function per function the module bound, each forwarding
// to the host's bridge. QWebChannel calls are asynchronous, so each answers a promise of the
// native result and rejects when the module refused the call.
window.extensionReady = new Promise((resolve) => {
  new QWebChannel(qt.webChannelTransport, (channel) => {
    const bridge = channel.objects.bridge;
    const extension = {};
    for (const name of bridge.functions) {
      extension[name] = (...args) => new Promise((answer, refuse) => {
        bridge.call(name, args, (reply) => {
          if (reply.status === 0)
            answer(reply.result);
          else
            refuse(new Error(`${name}: status ${reply.status}`));
        });
      });
    }
    window.Extension = extension;
    resolve(extension);
  });
});
