#!/bin/sh
# Remakes tests/data/rtf/libreoffice-reminder.rtf: RTF written by LibreOffice Writer from the HTML beside it.
# Needs LibreOffice (libreoffice-writer-nogui); the tests only read the committed result.
set -e
cd "$(dirname "$0")/../data/rtf"
soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf libreoffice-reminder.html
