#!/usr/bin/python3
"""The page in headless Chromium, opened from disk: what it shows for a
description, a compiled level and a faulty description, its downloads against
the native tools' bytes, the names list, 200% zoom, and that no request leaves
the page. Screenshots of every state go to build/web-screenshots/.

usage: page_test.py [--page dist/web/index.html] [--lvbtool build/dev/lvbtool]
Debian's python3 with python3-selenium, chromium and chromium-driver.
"""

import argparse
import base64
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[2]
TIME_STAMP = 1706402496
ARGS = None


def native(*args, check=True):
    run = subprocess.run([ARGS.lvbtool, *args], capture_output=True, env={**os.environ, 'LC_ALL': 'C.UTF-8'})
    if check and run.returncode != 0:
        raise AssertionError(f'lvbtool {args} failed: {run.stderr.decode()}')
    return run


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix='diy2lvb-page-'))
        cls.downloads = cls.work / 'downloads'
        cls.downloads.mkdir()
        cls.shots = ROOT / 'build' / 'web-screenshots'
        cls.shots.mkdir(parents=True, exist_ok=True)
        options = webdriver.ChromeOptions()
        # As root in a container: no sandbox, and /dev/shm may be small.
        for flag in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                     '--window-size=1280,1000', '--lang=zh-CN'):
            options.add_argument(flag)
        options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
        options.add_experimental_option('prefs', {'download.default_directory': str(cls.downloads),
                                                  'download.prompt_for_download': False})
        options.set_capability('goog:loggingPrefs', {'performance': 'ALL', 'browser': 'ALL'})
        driver_path = shutil.which('chromedriver') or '/usr/bin/chromedriver'
        cls.driver = webdriver.Chrome(service=Service(executable_path=driver_path), options=options)
        cls.driver.execute_cdp_cmd('Page.setDownloadBehavior',
                                   {'behavior': 'allow', 'downloadPath': str(cls.downloads)})
        cls.url = pathlib.Path(ARGS.page).resolve().as_uri() + f'?timestamp={TIME_STAMP}'
        cls.driver.get(cls.url)
        WebDriverWait(cls.driver, 60).until(lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-core'))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.work, ignore_errors=True)

    # --- helpers

    def shot(self, name):
        """The whole page, not only the window."""
        data = self.driver.execute_cdp_cmd('Page.captureScreenshot', {'captureBeyondViewport': True,
                                                                      'format': 'png'})
        (self.shots / f'{name}.png').write_bytes(base64.b64decode(data['data']))

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def choose(self, path):
        self.js("document.body.dataset.state = ''")
        self.driver.find_element(By.ID, 'file').send_keys(str(path))
        WebDriverWait(self.driver, 60).until(lambda d: self.js('return document.body.dataset.state') == 'shown')

    def shown(self, element_id):
        return self.js('const e = document.getElementById(arguments[0]); return !!e && !e.closest("[hidden]")',
                       element_id)

    def text(self, element_id):
        return self.js('return document.getElementById(arguments[0]).textContent', element_id)

    def download(self, name):
        target = self.downloads / name
        if target.exists():
            target.unlink()
        self.driver.find_element(By.ID, 'download').click()
        deadline = time.time() + 30
        while time.time() < deadline:
            if target.exists() and not list(self.downloads.glob('*.crdownload')):
                return target.read_bytes()
            time.sleep(0.1)
        self.fail(f'{name} was not downloaded; the folder holds {os.listdir(self.downloads)}')

    # --- the states

    def test_1_description_shows_findings_chart_and_downloads_the_native_bytes(self):
        demo = ROOT / 'examples' / 'demo.ini'
        self.choose(demo)
        self.shot('1-description')
        lint = native('lint', str(demo), check=False).stdout.decode().splitlines()
        findings = [line.split(': ', 1) for line in lint[:-1]]
        self.assertEqual(self.text('findings-count'), lint[-1])
        for where, message in findings:
            line = where.rsplit(':', 1)[1]
            notes = self.js('return [...document.querySelectorAll(`#line-${arguments[0]} .note`)]'
                            '.map(n => n.textContent)', line)
            self.assertIn(message, notes, f'line {line}')
        self.assertEqual(self.js('return document.querySelectorAll("#text .line").length'),
                         len(demo.read_bytes().splitlines()))
        self.assertFalse(self.shown('failure'))
        self.assertTrue(self.shown('summary-box'))
        svg = self.js('return document.querySelector("#chart svg").outerHTML')
        self.assertIn('普通僵尸 2', svg)
        self.assertEqual(self.js('return document.querySelectorAll("#chart svg g > title").length'), 4)

        level = self.download('demo.lvb')
        expected = self.work / 'native.lvb'
        native('compile', str(demo), '-o', str(expected), '--timestamp', str(TIME_STAMP))
        self.assertEqual(level, expected.read_bytes())

    def test_2_compiled_level_shows_its_dump_and_downloads_its_description(self):
        level = self.work / 'demo.lvb'
        native('compile', str(ROOT / 'examples' / 'demo.ini'), '-o', str(level), '--timestamp', str(TIME_STAMP))
        self.choose(level)
        self.shot('2-level')
        self.assertEqual(self.text('checksum'), '文件完好，校验和正确。')
        self.assertEqual(self.text('dump'), native('dump', str(level)).stdout.decode())
        self.assertTrue(self.js('return !!document.querySelector("#chart svg")'))
        expected = self.work / 'native.ini'
        native('decompile', str(level), '-o', str(expected))
        self.assertEqual(self.download('demo.ini'), expected.read_bytes())

        damaged = bytearray(level.read_bytes())
        damaged[-1] ^= 0x01
        (self.work / 'damaged.lvb').write_bytes(damaged)
        self.choose(self.work / 'damaged.lvb')
        self.shot('2-level-damaged')
        dump = native('dump', str(self.work / 'damaged.lvb'), check=False)
        self.assertEqual(self.text('checksum'), dump.stderr.decode().strip().split(': ', 1)[1])
        self.assertEqual(self.text('dump'), dump.stdout.decode())
        self.assertIn('照样下载', self.text('download'))
        salvaged = self.work / 'salvaged.ini'
        native('decompile', '--ignore-checksum', str(self.work / 'damaged.lvb'), '-o', str(salvaged))
        self.assertEqual(self.download('damaged.ini'), salvaged.read_bytes())

        # Cut before its blocks: what cannot be shown is put down to the damage, and the description
        # offered is what decompile --ignore-checksum recovers, the lost blocks as their defaults.
        (self.work / 'cut.lvb').write_bytes(level.read_bytes()[:40])
        self.choose(self.work / 'cut.lvb')
        self.shot('2-level-cut')
        self.assertIn('文件已损坏', self.text('chart'))
        self.assertIn('照样下载', self.text('download'))
        recovered = self.work / 'recovered.ini'
        native('decompile', '--ignore-checksum', str(self.work / 'cut.lvb'), '-o', str(recovered))
        self.assertEqual(self.download('cut.ini'), recovered.read_bytes())

    def test_3_faulty_description_shows_its_message_and_offers_nothing(self):
        bad = self.work / 'bad.ini'
        bad.write_bytes('[文件信息]\r\n关卡名=x\r\n作者名=y\r\n关卡简介=z\r\n[基础信息]\r\n关卡背景=枫威湖\r\n'
                        '关卡难度=很难\r\n'.encode('gbk'))
        self.choose(bad)
        self.shot('3-fault')
        stderr = native('compile', str(bad), '-o', str(self.work / 'bad.lvb'), check=False).stderr.decode()
        where, message = stderr.strip().split(': ', 1)
        self.assertTrue(self.shown('failure'))
        self.assertEqual(self.text('failure-message'), message)
        self.assertEqual(self.text('failure-link'), f'第 {where.rsplit(":", 1)[1]} 行')
        self.assertIn('fault', self.js('return document.getElementById("line-7").className'))
        self.assertEqual(self.js('return [...document.querySelectorAll("#line-7 .note")].filter('
                                 'n => n.textContent === arguments[0]).length', message), 1)
        self.assertFalse(self.shown('download-box'))
        self.assertFalse(self.shown('chart-box'))

    def test_4_names_list_is_searchable(self):
        box = self.driver.find_element(By.ID, 'names-filter')
        box.clear()
        total = int(''.join(c for c in self.text('names-count') if c.isdigit()))
        page = self.text('names')
        for line in native('names').stdout.decode().splitlines():
            if line[:1].isdigit():  # "ID<tab>NAME[<tab>别名：A、B]"
                fields = line.split('\t')
                for name in [fields[1], *(fields[2].split('：', 1)[1].split('、') if len(fields) > 2 else [])]:
                    self.assertIn(name, page)
        box.send_keys('豌豆')
        self.shot('4-names')
        found = int(''.join(c for c in self.text('names-count') if c.isdigit()))
        self.assertTrue(0 < found < total, (found, total))
        rows = self.js('return [...document.querySelectorAll("#names tbody tr:not([hidden])")].map(r => r.textContent)')
        self.assertTrue(rows and all('豌豆' in r for r in rows), rows)
        box.send_keys(Keys.CONTROL, 'a', Keys.NULL, Keys.BACKSPACE, 'zzzz')
        self.assertEqual(self.text('names-count'), '找到 0 项')
        box.send_keys(Keys.CONTROL, 'a', Keys.NULL, Keys.BACKSPACE)
        self.assertEqual(self.text('names-count'), f'共 {total} 项')

    def test_5_keyboard_reaches_the_file_chooser_and_the_download(self):
        self.choose(ROOT / 'examples' / 'demo.ini')
        self.js('document.activeElement.blur(); window.scrollTo(0, 0)')
        reached = []
        for _ in range(12):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            reached.append(self.js('return document.activeElement.id || document.activeElement.tagName'))
        self.assertIn('file', reached)
        self.assertIn('download', reached)

    def test_6_readable_at_200_percent_zoom(self):
        self.choose(ROOT / 'examples' / 'demo.ini')
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': 640, 'height': 900, 'deviceScaleFactor': 2, 'mobile': False})
        try:
            time.sleep(0.3)
            self.shot('6-zoom-200')
            self.assertLessEqual(self.js('return document.documentElement.scrollWidth'),
                                 self.js('return document.documentElement.clientWidth'))
            self.assertGreaterEqual(self.js('return parseFloat(getComputedStyle(document.body).fontSize)'), 16)
        finally:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_7_a_long_file_reaches_every_line_from_its_messages(self):
        long = self.work / 'long.ini'
        lines = ['[文件信息]', '关卡名=x', '作者名=y', '关卡简介=z'] + [f';{i}' for i in range(1800)] + \
                ['[基础信息]', '关卡背景=枫威湖', '关卡难度=很难']
        long.write_bytes('\r\n'.join(lines).encode('gbk'))
        self.choose(long)
        self.assertEqual(self.text('failure-link'), f'第 {len(lines)} 行')
        self.assertLess(self.js('return document.querySelectorAll("#text .line").length'), len(lines))
        self.driver.find_element(By.ID, 'failure-link').click()
        self.assertEqual(self.js('return document.activeElement.id'), f'line-{len(lines)}')
        self.assertTrue(self.js('const r = document.activeElement.getBoundingClientRect();'
                                'return r.top >= 0 && r.bottom <= innerHeight'))
        self.shot('7-long-file-fault-line')

    def test_8_a_dropped_file_opens_as_a_chosen_one(self):
        level = (ROOT / 'examples' / 'demo.lvb').read_bytes()
        self.js("document.body.dataset.state = ''")
        self.js('''const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
                   const transfer = new DataTransfer();
                   transfer.items.add(new File([bytes], 'dropped.lvb'));
                   for (const type of ['dragover', 'drop'])
                     document.getElementById('drop').dispatchEvent(
                         new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));''',
                base64.b64encode(level).decode())
        WebDriverWait(self.driver, 60).until(lambda d: self.js('return document.body.dataset.state') == 'shown')
        self.assertEqual(self.text('result-title'), 'dropped.lvb')
        self.assertEqual(self.text('dump'), native('dump', str(ROOT / 'examples' / 'demo.lvb')).stdout.decode())

    def test_9_no_request_leaves_the_page(self):
        page_folder = pathlib.Path(ARGS.page).resolve().parent.as_uri() + '/'
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        urls += self.js('return performance.getEntries().map(e => e.name).filter(n => n.includes(":"))')
        self.assertTrue(urls, 'no requests were logged at all: the log is not working')
        for url in urls:
            self.assertTrue(url.startswith(page_folder) or url.startswith(('blob:', 'data:')), url)

    def test_9_the_console_shows_no_error(self):
        # The core is embedded as a data: URL; a policy that forbade fetching it logged an error on every load.
        errors = [entry['message'] for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE']
        self.assertEqual(errors, [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', default=str(ROOT / 'dist' / 'web' / 'index.html'))
    parser.add_argument('--lvbtool', default=str(ROOT / 'build' / 'dev' / 'lvbtool'))
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], '-v', *rest])


if __name__ == '__main__':
    main()
