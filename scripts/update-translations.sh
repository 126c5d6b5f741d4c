#!/usr/bin/env bash
# Refreshes the add-in's catalogues from its sources: new texts come in unfinished, texts no
# longer used go. Translate the unfinished ones (linguist, or by hand) before committing.
set -euo pipefail
cd "$(dirname "$0")/../tessel"
lupdate -no-obsolete -locations none core jsapi functions handlers taskpane browser webdialog \
  JsFunctionTable.cpp -ts resources/translations/tessel*.ts
