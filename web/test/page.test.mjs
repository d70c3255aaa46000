// The page quadratic.html in Debian's chromium: the program's bytes through the test hook against
// every transcript, sessions typed at the page's terminal in each mode, the screen against the
// native program's output, and nothing asked of any network, nothing in the console's errors.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  fromCp1251, nativeOutput, openPage, paste, screenShows, toCp1251, transcriptCases, transcripts,
  waitForScreen,
} from './support.mjs';

const pausePrompt = 'Для продолжения нажмите любую клавишу . . .';
const encoder = new TextEncoder();

// The program's standard output on a pipe, through the page's hook.
async function throughHook(page, input, args) {
  const output = await page.evaluate(
    async ([bytes, words]) => Array.from(await window.quadratic.pipe(Uint8Array.from(bytes), words)),
    [Array.from(input), args]);
  return Uint8Array.from(output);
}

// What a screen shows of the native program's output on a pipe: its last screen (between
// clearings) that holds `shown`, each line without the blanks at its end, and what was typed after
// each prompt, with the line end of its Enter, where a pipe gets no echo.
function screenOfNative(output, shown, typed) {
  let text = output.split('\f').findLast((screen) => screen.includes(shown));
  assert.ok(text !== undefined, `the native output shows no ${JSON.stringify(shown)}`);
  let from = 0;
  for (const [prompt, line] of typed) {
    const at = text.indexOf(prompt, from);
    assert.notEqual(at, -1, `the native output has no ${JSON.stringify(prompt)} after ${from}`);
    const end = at + prompt.length;
    text = `${text.slice(0, end)}${line}\n${text.slice(end)}`;
    from = end + line.length + 1;
  }
  return text.split('\n').map((line) => line.trimEnd()).join('\n').trimEnd();
}

// The page's screen from its last clearing: the whole buffer, as the terminal keeps what scrolled
// away, but the rows a clearing left empty above.
function lastScreen(text) {
  return text.split('\n').map((line) => line.trimEnd()).join('\n').replace(/^\n+/, '').trimEnd();
}

// From the banner's pause, through the menu, to the first reading of mode `choice`.
async function enterMode(page, pauseKey, choice) {
  await page.keyboard.press(pauseKey);
  await screenShows(page, 'Выберите режим');
  await page.keyboard.type(`${choice}\r`);
  await screenShows(page, 'a= ');
}

describe('quadratic.html', { timeout: 240_000 }, () => {
  let browser;
  let page;
  let seen;

  before(async () => {
    ({ browser, page, seen } = await openPage());
  });

  after(async () => {
    await browser?.close();
  });

  test('the hook gives the bytes of every transcript, beside the page\'s own session', async () => {
    await screenShows(page, pausePrompt);
    const before = await page.evaluate(() => window.quadratic.screenText());
    const runs = [
      ...transcriptCases(transcripts).map((c) => ({ ...c, args: [], expected: toCp1251(c.expected) })),
      ...transcriptCases(join(transcripts, 'notebook')).map((c) => ({
        ...c, name: `notebook/${c.name}`, args: ['--notebook'], expected: encoder.encode(c.expected),
      })),
    ];
    const outputs = await Promise.all(runs.map((run) => throughHook(page, run.input, run.args)));
    runs.forEach((run, i) => {
      const decode = run.args.length > 0 ? (b) => new TextDecoder().decode(b) : fromCp1251;
      assert.equal(decode(outputs[i]), decode(run.expected), run.name);
      assert.deepEqual(Buffer.from(outputs[i]), Buffer.from(run.expected), run.name);
    });
    assert.ok(runs.some((run) => run.args.length === 0) && runs.some((run) => run.args.length > 0),
      'the transcripts of both kinds must be found');
    assert.equal(await page.evaluate(() => window.quadratic.screenText()), before);
  });

  test('mode 2 typed: editing, the pause, history, paste, keys typed ahead, Ctrl+D', async () => {
    await enterMode(page, 'x', 2);
    // x1, Home, Delete: 1.
    await page.keyboard.type('x1');
    await page.keyboard.press('Home');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Enter');
    await screenShows(page, 'b= ');
    // 3, Home, -: -3.
    await page.keyboard.type('3');
    await page.keyboard.press('Home');
    await page.keyboard.type('-\r');
    await screenShows(page, 'c= ');
    // 999, Ctrl+U, 2.
    await page.keyboard.type('999');
    await page.keyboard.press('Control+U');
    await page.keyboard.type('2\r');
    const screen = await screenShows(page, pausePrompt);
    const native = fromCp1251(nativeOutput(Buffer.from('2\n1\n-3\n2\n')));
    assert.equal(lastScreen(screen),
      screenOfNative(native, pausePrompt, [['a= ', '1'], ['b= ', '-3'], ['c= ', '2']]).split(pausePrompt)[0] +
      pausePrompt);

    // The pause takes one key; the next cycle reads the lines typed before, one Up at a time
    // further back, and what is pasted.
    await page.keyboard.press('q');
    await waitForScreen(page, (text) => !text.includes('Ответ:') && text.includes('a= '), 'a=');
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('ArrowUp');
    }
    await screenShows(page, 'a= 1');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await screenShows(page, 'a= 2');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('1\r');
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('ArrowUp');
    }
    await screenShows(page, 'b= -3');
    await page.keyboard.press('Enter');
    await screenShows(page, 'c= ');
    await paste(page, '2\n');
    let answer = await screenShows(page, pausePrompt);
    assert.match(answer, /a= 1\nb= -3\nc= 2\n/);
    assert.match(answer, /Ответ:  x1= 2\n\s+x2= 1/);

    // Typed ahead of the pause: its key, then a line for the next reading.
    await page.keyboard.type('z5\r');
    answer = await waitForScreen(page, (text) => /a= 5\nb= $/m.test(text), 'a= 5 and b=');
    // Ctrl+D on an empty line ends the input, and the program ends; the page offers a new start.
    await page.keyboard.press('Control+D');
    await screenShows(page, 'Программа завершена');
    assert.equal(await page.evaluate(() => window.quadratic.sessionStatus()), 0);
    assert.equal(await page.isVisible('#start-again'), true);
  });

  test('mode 1 typed after a new start: Ctrl+W, Left and Right, Backspace', async () => {
    await page.click('#start-again');
    await screenShows(page, pausePrompt);
    assert.equal(await page.isVisible('#start-again'), false);
    await enterMode(page, 'Enter', 1);
    await page.keyboard.type('1\r');
    await screenShows(page, 'b= ');
    // -3 77, Ctrl+W: "-3 ".
    await page.keyboard.type('-3 77');
    await page.keyboard.press('Control+W');
    await page.keyboard.press('Enter');
    await screenShows(page, 'c= ');
    // 32, Left, Backspace, Right, Backspace, 2: 2.
    await page.keyboard.type('32');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.type('\r');
    const screen = await screenShows(page, pausePrompt);
    const native = fromCp1251(nativeOutput(Buffer.from('1\n1\n-3 \n2\n')));
    assert.equal(lastScreen(screen),
      screenOfNative(native, pausePrompt, [['a= ', '1'], ['b= ', '-3'], ['c= ', '2']]).split(pausePrompt)[0] +
      pausePrompt);
    // Ctrl+C ends the program wherever it is.
    await page.keyboard.press('Control+C');
    await screenShows(page, 'Программа завершена');
    assert.equal(await page.evaluate(() => window.quadratic.sessionStatus()), 130);
  });

  test('the notebook by its link: typed, edited from history, pasted, ended by Ctrl+D', async () => {
    await page.click('#notebook-link');
    assert.equal(new URL(page.url()).hash, '#notebook');
    await screenShows(page, 'a = ');
    await page.keyboard.type('1 -3 2');
    await page.keyboard.press('Enter');
    const screen = await screenShows(page, 'Ответ: x₁ = 1; x₂ = 2.');
    // On a pipe the native notebook writes the solution alone; the page's terminal has the title,
    // the hint and the prompt before it, and the typed line.
    const native = new TextDecoder().decode(
      nativeOutput(Buffer.from('1 -3 2\n'), ['--notebook']));
    assert.ok(!native.includes('уравнение или a = '), native);
    const expected = `уравнение или a = 1 -3 2\n${lastScreen(native)}`;
    assert.ok(lastScreen(screen).startsWith('Школьная тетрадь'), lastScreen(screen));
    assert.ok(lastScreen(screen).includes(expected), lastScreen(screen));

    await screenShows(page, 'Ответ: x₁ = 1; x₂ = 2.\n\nуравнение или a = ');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('3\r');
    await screenShows(page, 'a = 1 -3 3\n');
    await screenShows(page, 'действительных корней нет');
    await paste(page, '1 2 1\n');
    await screenShows(page, 'a = 1 2 1\n');
    await screenShows(page, 'Ответ: x = −1.');
    await page.keyboard.press('Control+D');
    await screenShows(page, 'Программа завершена');
    assert.equal(await page.evaluate(() => window.quadratic.sessionStatus()), 0);
  });

  test('the menu\'s link starts the program again, and its 0 ends it as main returns', async () => {
    await page.click('#menu-link');
    assert.equal(new URL(page.url()).hash, '');
    await screenShows(page, pausePrompt);
    await page.keyboard.press('Enter');
    await screenShows(page, 'Выберите режим');
    await page.keyboard.type('0\r');
    await screenShows(page, 'Программа завершена');
    assert.equal(await page.evaluate(() => window.quadratic.sessionStatus()), 0);
    // Enter starts it again, as the page says.
    await page.keyboard.press('Enter');
    await screenShows(page, 'Вас приветствует');
    assert.equal(await page.evaluate(() => window.quadratic.sessionStatus()), null);
  });

  test('the terminal follows the window, and a line longer than a row is edited whole', async () => {
    await screenShows(page, pausePrompt);
    await enterMode(page, 'Enter', 1);
    const wide = await page.evaluate(() => window.quadratic.columns());
    await page.setViewportSize({ width: 400, height: 600 });
    await page.waitForFunction((before) => window.quadratic.columns() < before, wide,
      { timeout: 5000 }).catch(() => {});
    const narrow = await page.evaluate(() => window.quadratic.columns());
    assert.ok(narrow < wide, `the terminal kept ${wide} columns in a narrower window (${narrow})`);
    // Digits past the row's end; Home, a "1" and Delete of the first "0" at the start.
    const digits = '0'.repeat(narrow + 5);
    await page.keyboard.type(digits);
    await page.keyboard.press('Home');
    await page.keyboard.type('1');
    await page.keyboard.press('Delete');
    await page.keyboard.press('End');
    await page.keyboard.type('5');
    await page.setViewportSize({ width: 1000, height: 800 });
    // Drawn again whole on one row after the resize, and once: no row of the narrow drawing
    // stays above it.
    await page.waitForFunction((before) => window.quadratic.columns() > before, narrow,
      { timeout: 5000 }).catch(() => {});
    const line = `a= 1${digits.slice(1)}5`;
    await waitForScreen(page, (text) => text.split('\n').includes(line),
      'the whole line on one row after the resize');
    const rows = (await page.evaluate(() => window.quadratic.screenText())).split('\n');
    assert.deepEqual(rows.filter((row) => row.includes('a= ')), [line],
      `the rows after the resize:\n${rows.slice(-4).join('\n')}`);
    await page.keyboard.press('Enter');
    await screenShows(page, 'b= ');
    await page.keyboard.press('Control+D');
    await screenShows(page, 'Программа завершена');
  });

  test('no request left the page, and its console had no error', () => {
    assert.deepEqual(seen.refused, []);
    assert.deepEqual(seen.errors, []);
  });
});

describe('quadratic.html#notebook', { timeout: 60_000 }, () => {
  test('opens the notebook, as a teacher\'s bookmark would', async () => {
    const { browser, page, seen } = await openPage({ hash: '#notebook' });
    try {
      await screenShows(page, 'Школьная тетрадь');
      await screenShows(page, 'a = ');
      assert.deepEqual(seen.refused, []);
      assert.deepEqual(seen.errors, []);
    } finally {
      await browser.close();
    }
  });
});
