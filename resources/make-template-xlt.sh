#!/bin/sh
# Makes template.xlt (the template guide's workbook) from template.fods with LibreOffice.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
soffice -env:UserInstallation=file://"$work"/profile --headless \
    --convert-to 'xlt:MS Excel 97 Vorlage/Template' --outdir "$work" "$here/template.fods"
mv "$work/template.xlt" "$here/template.xlt"
