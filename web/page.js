// The page's side of the program: the terminal (xterm.js and its fit addon), a session of the
// program in it, and the test hook window.quadratic. Each session, and each run of the hook, is an
// instance of its own of the program (createQuadratic, from quadratic.js), given a host through
// which it reads, writes, waits and ends (src/console/platform/browser.cpp). The keys go to the
// program as the terminal sends them: the program reads them by its own grammar.
(() => {
  'use strict';

  const encoder = new TextEncoder();

  // The program's wasm, written into the page in base64 (quadratic-wasm), compiled once.
  const compiledProgram = (() => {
    const base64 = document.getElementById('quadratic-wasm').textContent.trim();
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      bytes[i] = text.charCodeAt(i);
    }
    return WebAssembly.compile(bytes);
  })();
  const resized = -2;
  const noByte = -1;
  const interruptByte = 0x03;

  // Runs the program with `args` under `host`; the host's ended() is called with its status once,
  // whether main returned or the program ended itself.
  async function runProgram(host, args) {
    let over = false;
    const ended = host.ended;
    host.ended = (status) => {
      if (!over) {
        over = true;
        ended(status);
      }
    };
    const program = await createQuadratic({
      host,
      instantiateWasm(imports, receive) {
        compiledProgram
          .then((compiled) => WebAssembly.instantiate(compiled, imports)
            .then((instance) => receive(instance, compiled)));
        return {};
      },
      print: () => {},
      printErr: () => {},
    });
    const words = ['quadratic', ...args];
    const argv = program._malloc(4 * (words.length + 1));
    const pointers = new Uint32Array(words.length + 1);
    words.forEach((word, i) => {
      const size = 4 * word.length + 1;
      pointers[i] = program._malloc(size);
      program.stringToUTF8(word, pointers[i], size);
    });
    program.HEAPU8.set(new Uint8Array(pointers.buffer), argv);
    const status = await program.ccall('main', 'number', ['number', 'number'],
      [words.length, argv], { async: true });
    host.ended(status);
  }

  // The whole standard output of the program given `input` on a pipe, as a Uint8Array.
  function pipe(input, args = []) {
    return new Promise((resolve, reject) => {
      let unread = input;
      const output = [];
      const host = {
        terminal: false,
        read(size) {
          const chunk = unread.subarray(0, size);
          unread = unread.subarray(chunk.length);
          return Promise.resolve(chunk);
        },
        write(descriptor, bytes) {
          if (descriptor === 1) {
            output.push(bytes);
          }
        },
        ended() {
          const size = output.reduce((sum, bytes) => sum + bytes.length, 0);
          const whole = new Uint8Array(size);
          let at = 0;
          for (const bytes of output) {
            whole.set(bytes, at);
            at += bytes.length;
          }
          resolve(whole);
        },
      };
      runProgram(host, args).catch(reject);
    });
  }

  const terminal = new Terminal({
    convertEol: true,
    cursorBlink: true,
    fontFamily: 'monospace',
    fontSize: 16,
    scrollback: 5000,
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);

  // The keys typed and not yet read, in order, and the session's wait for the next one.
  let session = null;

  function newSession() {
    return {
      keys: [],
      wake: null,
      resized: false,
      over: false,
      status: null,
    };
  }

  function wakeSession(current) {
    if (current.wake) {
      const wake = current.wake;
      current.wake = null;
      wake();
    }
  }

  function sessionHost(current) {
    return {
      terminal: true,
      waitForByte() {
        return new Promise((resolve) => {
          const take = () => {
            if (current.resized) {
              current.resized = false;
              resolve(resized);
            } else if (current.keys.length > 0) {
              resolve(current.keys.shift());
            } else {
              current.wake = take;
            }
          };
          take();
        });
      },
      byteNow() {
        return current.keys.length > 0 ? current.keys.shift() : noByte;
      },
      write(descriptor, bytes) {
        if (!current.over) {
          terminal.write(bytes);
        }
      },
      columns() {
        return terminal.cols;
      },
      ended(status) {
        endSession(current, status);
      },
    };
  }

  const startAgain = document.getElementById('start-again');
  const endNote = document.getElementById('end-note');

  function endSession(current, status) {
    if (current.over) {
      return;
    }
    current.over = true;
    current.status = status;
    terminal.write('\n\x1b[7m Программа завершена. \x1b[0m Enter или кнопка «Начать заново» запустят её снова.\n');
    endNote.hidden = false;
    document.body.dataset.state = 'ended';
  }

  function wantsNotebook() {
    return location.hash === '#notebook';
  }

  function start() {
    if (session) {
      session.over = true;
    }
    const current = newSession();
    session = current;
    endNote.hidden = true;
    document.body.dataset.state = 'running';
    document.body.dataset.mode = wantsNotebook() ? 'notebook' : 'menu';
    terminal.reset();
    terminal.focus();
    runProgram(sessionHost(current), wantsNotebook() ? ['--notebook'] : []).catch((error) => {
      terminal.write(`\nОшибка: ${error}\n`);
      endSession(current, 1);
    });
  }

  terminal.onData((data) => {
    const current = session;
    if (!current) {
      return;
    }
    if (current.over) {
      if (data === '\r') {
        start();
      }
      return;
    }
    const bytes = encoder.encode(data);
    // Ctrl+C ends the program, as a terminal's line discipline has it end the process.
    if (bytes.includes(interruptByte)) {
      terminal.write('^C');
      endSession(current, 130);
      return;
    }
    current.keys.push(...bytes);
    wakeSession(current);
  });

  terminal.onResize(() => {
    if (session && !session.over) {
      session.resized = true;
      wakeSession(session);
    }
  });

  document.getElementById('menu-link').addEventListener('click', (event) => {
    event.preventDefault();
    if (location.hash) {
      history.pushState(null, '', location.pathname + location.search);
    }
    start();
  });
  document.getElementById('notebook-link').addEventListener('click', (event) => {
    event.preventDefault();
    if (!wantsNotebook()) {
      history.pushState(null, '', '#notebook');
    }
    start();
  });
  startAgain.addEventListener('click', start);
  window.addEventListener('hashchange', start);
  // The new width only once what was written at the old one is on the screen: the program draws
  // its line for the width it was told, and xterm.js would otherwise lay out the bytes still
  // waiting at the new one.
  window.addEventListener('resize', () => terminal.write('', () => fit.fit()));

  terminal.open(document.getElementById('terminal'));
  fit.fit();

  // The test hook: the program on a pipe, and what the page's terminal shows.
  window.quadratic = {
    pipe,
    screenText() {
      const buffer = terminal.buffer.active;
      const lines = [];
      for (let row = 0; row < buffer.length; ++row) {
        lines.push(buffer.getLine(row).translateToString(true));
      }
      while (lines.length > 0 && lines[lines.length - 1] === '') {
        lines.pop();
      }
      return lines.join('\n');
    },
    columns() {
      return terminal.cols;
    },
    sessionStatus() {
      return session && session.over ? session.status : null;
    },
  };

  start();
})();
