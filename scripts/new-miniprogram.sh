#!/usr/bin/env bash
# Writes a starter mini program into DIR: a page that follows the host's theme and evaluates a
# formula through the promise wrapper, the wrapper and the declarations beside it, and a
# jsconfig.json that type-checks the script against them. Prints the command that opens it in
# sx's task pane.
#
#   scripts/new-miniprogram.sh NAME DIR
#
# NAME: letters, digits, spaces, "-" and "_" (the page's title; the pane shows its first 8
# characters). DIR must not exist yet or be empty. PORT (default 8731) is the loopback port of
# the printed command's web server: Chromium runs module scripts only from a server.
set -euo pipefail

usage() {
  echo "usage: scripts/new-miniprogram.sh NAME DIR" >&2
  exit 2
}

[ $# -eq 2 ] || usage
name=$1
dir=$2
port=${PORT:-8731}
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ ! $name =~ ^[A-Za-z0-9][A-Za-z0-9\ _-]*$ ]]; then
  echo "new-miniprogram: NAME takes letters, digits, spaces, - and _, not \"$name\"" >&2
  exit 2
fi
if [[ ! $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "new-miniprogram: PORT takes a port number from 1 to 65535" >&2
  exit 2
fi
if [ -e "$dir" ] && { [ ! -d "$dir" ] || [ -n "$(ls -A "$dir")" ]; }; then
  echo "new-miniprogram: $dir exists and is not an empty folder; nothing written" >&2
  exit 1
fi

mkdir -p "$dir/tessel"
dir=$(cd "$dir" && pwd)
cp "$root/sdk/js/index.d.ts" "$root/sdk/js/extension-promise.js" \
   "$root/sdk/js/extension-promise.d.ts" "$dir/tessel/"

cat > "$dir/index.html" <<EOF
<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>$name</title>
<style>
  :root { --background: #ffffff; --text: #1f1f1f; --accent: #1d6f42; --muted: #6b6b6b; }
  :root[data-theme="dark"] { --background: #1f1f1f; --text: #e8e8e8; --accent: #5cc48a; --muted: #a0a0a0; }
  body { margin: 12px; background: var(--background); color: var(--text); font: 13px sans-serif; }
  h1 { font-size: 15px; color: var(--accent); }
  input, button { font: inherit; background: var(--background); color: var(--text);
                  border: 1px solid var(--muted); border-radius: 3px; padding: 2px 6px; }
  #result, #error { margin-top: 8px; }
  #error { color: #c0392b; }
  #about { margin-top: 16px; color: var(--muted); }
</style>
</head>
<body>
<h1>$name</h1>
<form id="formula-form">
  <input id="formula" value="=SUM(1,2,3)" aria-label="Formula">
  <button type="submit">Calculate</button>
</form>
<div id="result"></div>
<div id="error"></div>
<div id="about"></div>
<script type="module" src="main.js"></script>
</body>
</html>
EOF

cat > "$dir/main.js" <<'EOF'
// @ts-check
// The page's script: follows the host's theme and evaluates formulas in the current sheet.
// Every call goes through the promise wrapper, so failures and wrong calls arrive as rejections.
import extension from './tessel/extension-promise.js';

/** @param {string} id */
function element(id) {
  const found = document.getElementById(id);
  if (!found)
    throw new Error(`the page has no #${id}`);
  return found;
}

/** @param {Tessel.Theme} theme */
function applyTheme(theme) {
  document.documentElement.dataset.theme = theme;
}

/** @param {unknown} error */
function showError(error) {
  element('error').textContent = error instanceof Error ? error.message : String(error);
}

async function calculate() {
  const input = /** @type {HTMLInputElement} */ (element('formula'));
  const { calculateResult, calculateValue } = await extension.calculateFormula(input.value);
  element('result').textContent = calculateResult ? calculateValue : `cannot calculate: ${calculateValue}`;
  element('error').textContent = '';
}

async function start() {
  const info = await extension.getSystemInfo();
  applyTheme(info.theme);
  element('about').textContent = `suite ${info.version || '?'} (${info.channel || 'no channel'})`;
  await extension.onThemeChange(change => applyTheme(change.theme));
  element('formula-form').addEventListener('submit', event => {
    event.preventDefault();
    calculate().catch(showError);
  });
  console.info(`${document.title} ready, theme ${info.theme}`);
}

start().catch(showError);
EOF

cat > "$dir/jsconfig.json" <<'EOF'
{
  "compilerOptions": {
    "allowJs": true,
    "checkJs": true,
    "strict": true,
    "noEmit": true,
    "target": "es2020",
    "module": "es2020",
    "moduleResolution": "node",
    "lib": ["es2020", "dom"]
  },
  "include": ["*.js", "tessel/index.d.ts"]
}
EOF

sx=$root/build/release/bin/sx
printf -v serve 'python3 -m http.server --bind 127.0.0.1 --directory %q %s' "$dir" "$port"
printf -v open '%q --open-pane http://127.0.0.1:%s/index.html --pane-title %q' "$sx" "$port" "$name"
echo "Wrote $dir. Open it in sx (type-check with: tsc -p $(printf %q "$dir/jsconfig.json")):"
echo "  $serve & server=\$!; sleep 1; $open; kill \$server"
