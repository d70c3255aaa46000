// What the page's tests share: Debian's chromium, headless, driven by playwright-core, with the
// page opened from its file and every other request refused and counted; the page's console
// errors; the transcripts in the bytes the program writes; and the native program beside it.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const transcripts = join(root, 'tests', 'transcripts');
export const pagePath = process.env.QUADRATIC_PAGE ?? join(root, 'build', 'web', 'quadratic.html');
export const nativeProgram =
  process.env.QUADRATIC_PROGRAM ?? join(root, 'build', 'gcc', 'src', 'quadratic');

// The chromium found on PATH, as a user's would be.
function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// A browser with one page, opened on quadratic.html. `refused` counts the requests other than
// the page's own file, each refused; `errors` holds the page's console errors and exceptions.
export async function openPage({ hash = '' } = {}) {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const pageUrl = pathToFileURL(pagePath).href;
  const seen = { refused: [], errors: [] };
  await context.route('**/*', (route) => {
    if (route.request().url().split('#')[0] === pageUrl) {
      return route.continue();
    }
    seen.refused.push(route.request().url());
    return route.abort();
  });
  const page = await context.newPage();
  page.on('request', (request) => {
    if (request.url().split('#')[0] !== pageUrl) {
      seen.refused.push(request.url());
    }
  });
  page.on('console', (message) => {
    if (message.type() === 'error') {
      seen.errors.push(message.text());
    }
  });
  page.on('pageerror', (error) => seen.errors.push(String(error)));
  await page.goto(pageUrl + hash);
  return { browser, page, seen, pageUrl };
}

// Waits until the page's screen satisfies `condition`; fails, showing the screen, after
// `milliseconds`.
export async function waitForScreen(page, condition, what, milliseconds = 5000) {
  const deadline = Date.now() + milliseconds;
  let text = '';
  while (Date.now() < deadline) {
    text = await page.evaluate(() => window.quadratic.screenText());
    if (condition(text)) {
      return text;
    }
    await new Promise((done) => setTimeout(done, 20));
  }
  throw new Error(`the screen did not show ${what} within ${milliseconds} ms; it shows:\n${text}`);
}

export function screenShows(page, fragment, milliseconds) {
  return waitForScreen(page, (text) => text.includes(fragment), JSON.stringify(fragment),
    milliseconds);
}

// Pastes `text` into the terminal as the browser's clipboard gives it.
export async function paste(page, text) {
  await page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    document.querySelector('#terminal textarea').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

// Windows-1251's byte for each character, from the decoder the platform has.
const cp1251 = (() => {
  const decoder = new TextDecoder('windows-1251');
  const bytes = new Map();
  for (let byte = 0; byte < 256; ++byte) {
    bytes.set(decoder.decode(Uint8Array.of(byte)), byte);
  }
  return bytes;
})();

export function toCp1251(text) {
  return Uint8Array.from([...text], (character) => {
    if (!cp1251.has(character)) {
      throw new Error(`Windows-1251 has no ${character}`);
    }
    return cp1251.get(character);
  });
}

export function fromCp1251(bytes) {
  return new TextDecoder('windows-1251').decode(bytes);
}

// The cases of a folder of transcripts: NAME.in and NAME.txt, the transcript in UTF-8 with "␌"
// for the form feed of a clearing.
export function transcriptCases(folder) {
  return readdirSync(folder)
    .filter((name) => name.endsWith('.in'))
    .sort()
    .map((file) => {
      const name = file.slice(0, -3);
      return {
        name,
        input: readFileSync(join(folder, file)),
        expected: readFileSync(join(folder, `${name}.txt`), 'utf8').replaceAll('␌', '\f'),
      };
    });
}

// The native program's standard output for `input` on a pipe, under a UTF-8 locale.
export function nativeOutput(input, args = []) {
  const run = spawnSync(nativeProgram, args, {
    input,
    env: { ...process.env, LC_ALL: 'C.UTF-8' },
    timeout: 10000,
  });
  if (run.error) {
    throw run.error;
  }
  return run.stdout;
}
