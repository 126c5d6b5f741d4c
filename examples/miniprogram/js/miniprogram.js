(function () {
  'use strict';
  var ext = window.Extension;
  var status = document.getElementById('status');

  function show(output, text) {
    output.textContent = text;
  }

  // Callback answers are JSON texts: {"code": 0, "data": {...}} or {"code": 1999, "error_msg": ...}.
  function describe(text) {
    try {
      return JSON.stringify(JSON.parse(text), null, 1);
    } catch (e) {
      return String(text);
    }
  }

  function applyTheme(text) {
    try {
      var envelope = JSON.parse(text);
      if (envelope.code === 0 && envelope.data && envelope.data.theme)
        document.body.classList.toggle('dark', envelope.data.theme === 'dark');
    } catch (e) {
      // an answer that is not an envelope changes nothing
    }
  }

  if (!ext) {
    status.textContent = 'No Extension object: open this page in a task pane or dialog of sx.';
    status.classList.add('error');
    return;
  }
  status.textContent = 'Extension is here: test() answered ' + ext.test() + '.';

  // Follow the theme from the start: ask once, then subscribe.
  ext.getSystemInfo(applyTheme);
  ext.onThemeChange(applyTheme);

  var list = document.getElementById('calls');
  EXTENSION_CALLS.forEach(function (call) {
    var box = document.createElement('div');
    box.className = 'call';
    box.id = 'call-' + call.name;
    var head = document.createElement('div');
    head.className = 'row';
    var button = document.createElement('button');
    button.textContent = call.name;
    var args = document.createElement('span');
    args.className = 'args';
    args.textContent = '(' + call.args.map(function (a) { return JSON.stringify(a); }).join(', ') +
        (call.answer === 'callback' ? (call.args.length ? ', ' : '') + 'callback' : '') + ')';
    var output = document.createElement('output');
    head.appendChild(button);
    head.appendChild(args);
    box.appendChild(head);
    box.appendChild(output);
    list.appendChild(box);

    button.addEventListener('click', function () {
      var argv = call.args.slice();
      if (call.answer === 'callback') {
        show(output, 'waiting for the callback...');
        argv.push(function (text) {
          if (call.name === 'onThemeChange')
            applyTheme(text);
          show(output, 'callback: ' + describe(text));
        });
      }
      try {
        var value = ext[call.name].apply(ext, argv);
        if (call.answer === 'result')
          show(output, typeof value + ': ' + (typeof value === 'string' ? describe(value) : value));
        else if (call.answer === 'none')
          show(output, 'done (no answer)');
      } catch (e) {
        show(output, 'error: ' + e);
      }
    });
  });

  // The setting: read it, and write it back one larger.
  var settingValue = document.getElementById('setting-value');
  function readSetting() {
    var value = ext.readRegInt('sample', 'clicks', 0);
    settingValue.textContent = String(value);
    return value;
  }
  document.getElementById('setting-read').addEventListener('click', readSetting);
  document.getElementById('setting-increment').addEventListener('click', function () {
    ext.writeRegInt('sample', 'clicks', readSetting() + 1);
    readSetting();
  });
  readSetting();

  // The dialog gets an absolute address: the host loads the text it is given and does not
  // resolve it against this page.
  var dialogUrl = new URL('dialog.html', location.href).href;
  var channel = openSampleChannel('pane', document.getElementById('dialog-messages'),
      function (message) {
        if (message.type === 'hello')
          channel.send('welcome', 'Welcome. The pane has counted ' + readSetting() + ' clicks.');
      });
  // A dialog that was open before this page started hears this and says hello again.
  channel.send('ready', 'The pane has started.');
  document.getElementById('dialog-open').addEventListener('click', function () {
    ext.showDialog(dialogUrl, 'Sample dialog', 480, 320, false);
  });
  document.getElementById('dialog-send').addEventListener('click', function () {
    channel.send('note', 'Hello from the pane at ' + new Date().toLocaleTimeString() + '.');
  });
})();
