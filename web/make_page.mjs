// Makes quadratic.html: the page's template with everything it needs written into it, so that it
// opens from a file and asks nothing of any network. Usage:
//   node web/make_page.mjs PROGRAM_JS OUTPUT_HTML
// PROGRAM_JS is emscripten's quadratic.js, with its quadratic.wasm beside it.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [programPath, outputPath] = process.argv.slice(2);
if (!programPath || !outputPath) {
  console.error('usage: node web/make_page.mjs PROGRAM_JS OUTPUT_HTML');
  process.exit(2);
}

// A script's own text, without the comment that names its source map: the page has none.
function script(path) {
  return readFileSync(path, 'utf8').replace(/\n\/\/# sourceMappingURL=.*\s*$/, '\n');
}

const modules = join(here, 'node_modules');

// The licences of what the page holds, as the text of an HTML element.
function escaped(text) {
  return text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');
}
const licences = [
  ['quadratic', join(here, '..', 'LICENSE')],
  ['xterm.js', join(modules, '@xterm/xterm/LICENSE')],
  ['@xterm/addon-fit', join(modules, '@xterm/addon-fit/LICENSE')],
].map(([name, path]) => `${name}\n\n${readFileSync(path, 'utf8').trim()}`).join('\n\n\n');
const parts = {
  XTERM_CSS: readFileSync(join(modules, '@xterm/xterm/css/xterm.css'), 'utf8'),
  XTERM_JS: script(join(modules, '@xterm/xterm/lib/xterm.js')),
  FIT_JS: script(join(modules, '@xterm/addon-fit/lib/addon-fit.js')),
  PROGRAM_WASM: readFileSync(programPath.replace(/\.js$/, '.wasm')).toString('base64'),
  PROGRAM_JS: script(programPath),
  PAGE_JS: script(join(here, 'page.js')),
  LICENSES: escaped(licences),
};

let page = readFileSync(join(here, 'page.html'), 'utf8');
for (const [name, text] of Object.entries(parts)) {
  if (text.includes('</script')) {
    console.error(`${name} holds "</script", which would end its script early`);
    process.exit(1);
  }
  // A function, so that "$&" and the like in the scripts are taken as they are.
  page = page.replace(`/*${name}*/`, () => text);
}
writeFileSync(outputPath, page);
