// Validates binary glTF files with the pinned glTF validator and prints one
// line per file: its name, the error, warning and info counts, and the
// codes of the errors and warnings.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function main() {
  let failed = false;
  for (const file of process.argv.slice(2)) {
    const bytes = new Uint8Array(fs.readFileSync(file));
    const report = await validator.validateBytes(bytes, { uri: path.basename(file), maxIssues: 100 });
    const issues = report.issues;
    const codes = issues.messages.filter((m) => m.severity <= 1).map((m) => m.code);
    console.log(`${path.basename(file)} ${issues.numErrors} ${issues.numWarnings} ${issues.numInfos} ${codes.join(',')}`);
    if (issues.numErrors || issues.numWarnings) failed = true;
  }
  process.exitCode = failed ? 1 : 0;
}
main().catch((e) => { console.error(e); process.exitCode = 2; });
