// Starts the machine's Chromium headless through puppeteer-core, with WebGL 2 in software
// (SwiftShader through ANGLE). Throws with the reason when no browser can start.
import puppeteer from 'puppeteer-core';
import {existsSync, mkdtempSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

const candidates = [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];

export async function launchChromium() {
  const executablePath = candidates.find((p) => p && existsSync(p));
  if (!executablePath) {
    throw new Error('no Chromium found (install the Debian package chromium, or set CHROMIUM)');
  }
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
                '--autoplay-policy=no-user-gesture-required'];
  // Chromium's sandbox refuses to run as root; nobody else needs it turned off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    return await puppeteer.launch({
      executablePath, headless: true, args,
      userDataDir: mkdtempSync(join(tmpdir(), 'zelk-chromium-')),
      protocolTimeout: 60000,
    });
  } catch (error) {
    throw new Error(`Chromium (${executablePath}) could not start: ${error.message}`);
  }
}
