// The page's extended precision (Boost's, in wasm, under node) gives x87's solutions bit for bit:
// the native build's extended_solutions and the page build's write a hash of each block of the
// same cases, and a block that differs is shown case by case.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';

import { root } from './support.mjs';

const native = process.env.QUADRATIC_EXTENDED_SOLUTIONS ??
  join(root, 'build', 'gcc', 'tests', 'extended_solutions');
const inWasm = join(root, 'build', 'web', 'extended_solutions.js');

function run(command, args) {
  return execFileSync(command, args, { encoding: 'utf8', timeout: 120_000, maxBuffer: 1 << 26 });
}

// The first group of `size` lines that differs, and its number.
function firstDifference(left, right, size = 1) {
  const leftLines = left.split('\n');
  const rightLines = right.split('\n');
  const differing = leftLines.findIndex((line, i) => line !== rightLines[i]);
  if (differing === -1) {
    return null;
  }
  const at = differing - (differing % size);
  return { at: at / size, x87: leftLines.slice(at, at + size), wasm: rightLines.slice(at, at + size) };
}

test('the page\'s arithmetic in wasm gives x87\'s solutions', { timeout: 240_000 }, () => {
  const x87 = run(native, []);
  const wasm = run(process.execPath, [inWasm]);
  assert.ok(x87.split('\n').length > 100, `the native build wrote only:\n${x87}`);
  const block = firstDifference(x87, wasm);
  if (block !== null) {
    const number = String(block.at);
    const cases = firstDifference(run(native, ['--block', number]),
      run(process.execPath, [inWasm, '--block', number]), 2);
    assert.fail(`block ${number} differs; its first case that differs (a b c, then the solution):\n` +
      `x87:  ${cases?.x87.join('\n      ')}\nwasm: ${cases?.wasm.join('\n      ')}`);
  }
});
