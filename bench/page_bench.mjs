// The page in headless chromium: how soon the first text and the first prompt are on the screen
// after the page is opened, and how long an equation takes from its Enter to the next prompt in
// mode 2 and in the notebook, over a run of equations typed ahead (pasted) at once. Build the page
// first (scripts/page); then
//   node bench/page_bench.mjs [RUNS]
// prints the figures, the medians of RUNS openings of the page (5 by default).
import { openPage, paste } from '../web/test/support.mjs';

const runs = Number(process.argv[2] ?? 5);
const equations = 500;

// The milliseconds from the navigation's start until the screen holds `fragment`, read in the
// page at each frame.
async function msUntil(page, fragment, timeout = 60_000) {
  await page.waitForFunction(
    (text) => window.quadratic.screenText().includes(text), fragment, { polling: 'raf', timeout });
  return page.evaluate(() => performance.now());
}

function median(values) {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.floor(sorted.length / 2)];
}

// A run of equations, the last of them with its own answer, so that its end is seen on the screen.
function typedAhead(line, last, separator) {
  return `${Array(equations - 1).fill(line).join(separator)}${separator}${last}`;
}

async function measure({ hash, first, prompt, line, last, separator, answer }) {
  const { browser, page, seen } = await openPage({ hash });
  try {
    const firstText = await msUntil(page, first);
    const firstPrompt = await msUntil(page, prompt);
    if (hash === '') {
      await page.keyboard.press('Enter');
      await msUntil(page, 'Выберите режим');
      await page.keyboard.type('2\r');
      await msUntil(page, 'a= ');
    }
    const start = await page.evaluate(() => performance.now());
    await paste(page, typedAhead(line, last, separator));
    const end = await msUntil(page, answer);
    if (seen.refused.length > 0 || seen.errors.length > 0) {
      throw new Error(`requests ${seen.refused}, errors ${seen.errors}`);
    }
    return { firstText, firstPrompt, perEquation: (end - start) / equations };
  } finally {
    await browser.close();
  }
}

const kinds = {
  'mode 2': {
    hash: '', first: 'Вас приветствует', prompt: 'Для продолжения нажмите',
    line: '1\n-3\n2\nq', last: '1\n-5\n6\n', separator: '',
    answer: 'Ответ:  x1= 3',
  },
  notebook: {
    hash: '#notebook', first: 'Школьная тетрадь', prompt: 'a = ',
    line: '1 -3 2', last: '1 -5 6\n', separator: '\n', answer: 'Ответ: x₁ = 2; x₂ = 3.',
  },
};

for (const [name, kind] of Object.entries(kinds)) {
  const results = [];
  for (let i = 0; i < runs; ++i) {
    results.push(await measure(kind));
  }
  console.log(`${name}: first text ${median(results.map((r) => r.firstText)).toFixed(0)} ms, ` +
    `first prompt ${median(results.map((r) => r.firstPrompt)).toFixed(0)} ms, ` +
    `${median(results.map((r) => r.perEquation)).toFixed(3)} ms an equation ` +
    `(medians of ${runs} runs, ${equations} equations each)`);
}
