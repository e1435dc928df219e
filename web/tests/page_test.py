#!/usr/bin/python3
"""The page in headless Chromium, opened from disk: a description typed in the
editor with its findings, completion and quick fixes; each template; files
opened, dropped and refused; downloads against the native tools' bytes; the
text kept over a reload; a shared link; the names list; 200% zoom and a
phone's screen; and that no request leaves the page. Screenshots of every
state go to build/web-screenshots/.

usage: page_test.py [--page dist/web/index.html] [--lvbtool build/dev/lvbtool]
Debian's python3 with python3-selenium, chromium and chromium-driver.
"""

import argparse
import base64
import json
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[2]
TIME_STAMP = 1706402496
ARGS = None
# What CodeMirror's lines hold, joined: the editor's text.
EDITOR_TEXT = 'return window.diy2lvbEditor.state.doc.toString()'


def native(*args, check=True):
    run = subprocess.run([ARGS.lvbtool, *args], capture_output=True, env={**os.environ, 'LC_ALL': 'C.UTF-8'})
    if check and run.returncode != 0:
        raise AssertionError(f'lvbtool {args} failed: {run.stderr.decode()}')
    return run


def browser(downloads, *flags):
    options = webdriver.ChromeOptions()
    # As root in a container: no sandbox, and /dev/shm may be small.
    for flag in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                 '--window-size=1366,900', '--lang=zh-CN', *flags):
        options.add_argument(flag)
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    options.add_experimental_option('prefs', {'download.default_directory': str(downloads),
                                              'download.prompt_for_download': False})
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL', 'browser': 'ALL'})
    options.set_capability('unhandledPromptBehavior', 'accept')
    driver_path = shutil.which('chromedriver') or '/usr/bin/chromedriver'
    driver = webdriver.Chrome(service=Service(executable_path=driver_path), options=options)
    driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': str(downloads)})
    return driver


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix='diy2lvb-page-'))
        cls.downloads = cls.work / 'downloads'
        cls.downloads.mkdir()
        cls.shots = ROOT / 'build' / 'web-screenshots'
        cls.shots.mkdir(parents=True, exist_ok=True)
        cls.driver = browser(cls.downloads)
        cls.url = pathlib.Path(ARGS.page).resolve().as_uri() + f'?timestamp={TIME_STAMP}'
        cls.driver.get(cls.url)
        cls.wait_ready(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.work, ignore_errors=True)

    @staticmethod
    def wait_ready(driver):
        WebDriverWait(driver, 60).until(lambda d: d.execute_script('return document.body.dataset.core'))

    # --- helpers

    def shot(self, name):
        """The whole page, not only the window."""
        data = self.driver.execute_cdp_cmd('Page.captureScreenshot', {'captureBeyondViewport': True,
                                                                      'format': 'png'})
        (self.shots / f'{name}.png').write_bytes(base64.b64decode(data['data']))

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def settled(self, timeout=60):
        """Findings and the compile of the editor's latest text are shown."""
        WebDriverWait(self.driver, timeout).until(lambda d: self.js(
            'const b = document.body.dataset;'
            'return b.version && b.findingsVersion === b.version && b.compiledVersion === b.version &&'
            ' b.idle !== "no"'))

    def choose(self, path, expect='shown'):
        self.js("document.body.dataset.state = ''")
        self.driver.find_element(By.ID, 'file').send_keys(str(path))
        WebDriverWait(self.driver, 60).until(lambda d: self.js('return document.body.dataset.state') == expect)
        if expect == 'shown':
            self.settled()

    def new_level(self, index):
        self.js('document.getElementById("template").value = arguments[0]', str(index))
        before = self.js('return document.body.dataset.version')
        self.driver.find_element(By.ID, 'new-level').click()
        WebDriverWait(self.driver, 30).until(lambda d: self.js('return document.body.dataset.version') != before)
        self.settled()

    def set_text(self, text):
        self.js('const v = window.diy2lvbEditor;'
                'v.dispatch({changes: {from: 0, to: v.state.doc.length, insert: arguments[0]}})', text)
        self.settled()

    def cursor_to(self, line, column=None):
        """The cursor at the end (or a column) of a line, the editor focused."""
        self.js('const v = window.diy2lvbEditor; const l = v.state.doc.line(arguments[0]);'
                'v.dispatch({selection: {anchor: arguments[1] === null ? l.to : l.from + arguments[1]}, scrollIntoView: true});'
                'v.focus()',
                line, column)

    def shown(self, element_id):
        return self.js('const e = document.getElementById(arguments[0]); return !!e && !e.closest("[hidden]")',
                       element_id)

    def text(self, element_id):
        return self.js('return document.getElementById(arguments[0]).textContent', element_id)

    def editor_line(self):
        return self.js('const v = window.diy2lvbEditor; return v.state.doc.lineAt(v.state.selection.main.head).number')

    def findings(self):
        """Each finding's words, without its quick fixes' buttons."""
        return self.js('return [...document.querySelectorAll("#findings li")].map(li => {'
                       '  const c = li.cloneNode(true); c.querySelectorAll("button.fix").forEach(b => b.remove());'
                       '  return c.textContent.trim(); })')

    def download(self, button, name):
        target = self.downloads / name
        if target.exists():
            target.unlink()
        self.driver.find_element(By.ID, button).click()
        deadline = time.time() + 30
        while time.time() < deadline:
            if target.exists() and not list(self.downloads.glob('*.crdownload')):
                time.sleep(0.1)
                return target.read_bytes()
            time.sleep(0.1)
        self.fail(f'{name} was not downloaded; the folder holds {os.listdir(self.downloads)}')

    def compiled_natively(self, description_bytes, name='native'):
        """lvbtool compile of these bytes, with the page's time stamp."""
        source = self.work / f'{name}.ini'
        source.write_bytes(description_bytes)
        out = self.work / f'{name}.lvb'
        native('compile', str(source), '-o', str(out), '--timestamp', str(TIME_STAMP))
        return out.read_bytes()

    def assert_downloads_match_lvbtool(self, name):
        description = self.download('save-description', f'{name}.ini')
        level = self.download('save-level', f'{name}.lvb')
        self.assertEqual(level, self.compiled_natively(description, name))
        return description

    # --- a description opened, typed into and saved

    def test_01_description_shows_findings_chart_and_downloads_the_native_bytes(self):
        demo = ROOT / 'examples' / 'demo.ini'
        self.choose(demo)
        self.shot('01-description')
        lint = native('lint', str(demo), check=False).stdout.decode().splitlines()
        self.assertEqual(self.text('findings-count'), lint[-1])
        shown = self.findings()
        for where, message in (line.split(': ', 1) for line in lint[:-1]):
            line = where.rsplit(':', 1)[1]
            self.assertIn(f'第 {line} 行：{message}', shown)
        self.assertEqual(self.js('return window.diy2lvbEditor.state.doc.lines'),
                         len(demo.read_bytes().split(b'\r\n')))
        # Marked in the text too, where the editor shows the line.
        self.cursor_to(int(lint[0].split(': ', 1)[0].rsplit(':', 1)[1]))
        self.assertGreater(self.js('return document.querySelectorAll(".cm-lintRange-warning").length'), 0)
        self.assertEqual(self.js('return document.getElementById("compile-result").className'), 'ok')
        self.assertTrue(self.shown('summary-box'))
        svg = self.js('return document.querySelector("#chart svg").outerHTML')
        self.assertIn('普通僵尸 2', svg)
        self.assertEqual(self.js('return document.querySelectorAll("#chart svg g > title").length'), 4)
        # Unchanged, the description saves as the same bytes, and the level as lvbtool compiles it.
        self.assertEqual(self.assert_downloads_match_lvbtool('demo'), demo.read_bytes())
        self.assertEqual(self.text('file-encoding'), 'GBK')

    def test_01_every_encoding_the_tools_read_saves_back_as_it_came(self):
        text = (ROOT / 'examples' / 'demo.ini').read_bytes().decode('gbk')
        cases = {'UTF-8（带 BOM）': b'\xef\xbb\xbf' + text.encode('utf-8'), 'UTF-8': text.encode('utf-8'),
                 'UTF-16LE': b'\xff\xfe' + text.encode('utf-16-le'), 'UTF-16BE': b'\xfe\xff' + text.encode('utf-16-be')}
        for encoding, content in cases.items():
            with self.subTest(encoding=encoding):
                name = f'demo-{encoding[:8].replace("（", "")}'
                (self.work / f'{name}.ini').write_bytes(content)
                self.choose(self.work / f'{name}.ini')
                self.assertEqual(self.text('file-encoding'), encoding)
                self.assertEqual(self.js(EDITOR_TEXT), text.replace('\r\n', '\n'))
                self.assertEqual(self.assert_downloads_match_lvbtool(name), content)

    def test_01_a_file_saved_untouched_is_given_back_byte_for_byte(self):
        text = (ROOT / 'examples' / 'demo.ini').read_bytes().decode('gbk')
        lf = text.replace('\r\n', '\n')
        cases = {'mixed-ends': lf.replace('\n', '\r\n', 3).encode('gbk'),
                 'lone-cr': lf.replace('\n', '\r', 2).encode('gbk')}
        for name, content in cases.items():
            with self.subTest(name=name):
                (self.work / f'{name}.ini').write_bytes(content)
                self.choose(self.work / f'{name}.ini')
                self.assertEqual(self.download('save-description', f'{name}.ini'), content)

    def test_02_a_misspelt_name_is_found_on_its_line_and_its_quick_fix_mends_it(self):
        self.new_level(0)
        line = next(n for n, text in enumerate(self.js(EDITOR_TEXT).split('\n'), 1) if '=普通僵尸' in text)
        self.cursor_to(line)
        ActionChains(self.driver).send_keys(Keys.BACKSPACE, Keys.BACKSPACE, '疆尸').perform()
        self.settled()
        self.assertIn('=普通疆尸', self.js(EDITOR_TEXT).split('\n')[line - 1])
        wrong = [f for f in self.findings() if f.startswith(f'第 {line} 行')]
        self.assertEqual(len(wrong), 1, self.findings())
        self.assertIn('普通僵尸', wrong[0])
        self.assertEqual(self.js('return [...document.querySelectorAll(".cm-unknown-name")].map(e => e.textContent)'),
                         ['普通疆尸'])
        self.assertEqual(self.js('return document.getElementById("compile-result").className'), 'failure')
        self.shot('02-typed-misspelt-name')
        # Hovering the name: the server's words; the lint tooltip offers the fix as well.
        self.driver.find_element(By.CSS_SELECTOR, '.cm-unknown-name').click()
        self.js('document.querySelector("#findings button.fix").click()')
        self.settled()
        self.assertIn('=普通僵尸', self.js(EDITOR_TEXT).split('\n')[line - 1])
        self.assertEqual(self.text('findings-count'), '0 处发现')
        self.assertEqual(self.js('return document.getElementById("compile-result").className'), 'ok')
        # Undo takes the fix back.
        self.cursor_to(1)
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys('z').key_up(Keys.CONTROL).perform()
        self.settled()
        self.assertIn('=普通疆尸', self.js(EDITOR_TEXT).split('\n')[line - 1])
        # Ctrl+. on the name mends it too.
        self.cursor_to(line, len('第1波僵尸1类型=普通'))
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys('.').key_up(Keys.CONTROL).perform()
        self.settled()
        self.assertIn('=普通僵尸', self.js(EDITOR_TEXT).split('\n')[line - 1])

    def test_03_completion_after_a_wave_key_offers_the_zombies(self):
        self.new_level(0)
        line = next(n for n, text in enumerate(self.js(EDITOR_TEXT).split('\n'), 1) if text.startswith('第1波僵尸1行数'))
        self.cursor_to(line)
        ActionChains(self.driver).send_keys(Keys.ENTER, '第1波僵尸2类型=').perform()
        WebDriverWait(self.driver, 10).until(lambda d: self.js(
            'return !!document.querySelector(".cm-tooltip-autocomplete")'))
        options = self.js('return [...document.querySelectorAll(".cm-tooltip-autocomplete li")]'
                          '.map(li => li.querySelector(".cm-completionLabel").textContent)')
        self.assertIn('普通僵尸', options)
        self.shot('03-completion')
        # Narrowed by what one types, then taken with Enter.
        ActionChains(self.driver).send_keys('路障').perform()
        WebDriverWait(self.driver, 10).until(lambda d: self.js(
            'const o = [...document.querySelectorAll(".cm-tooltip-autocomplete li .cm-completionLabel")];'
            'return o.length > 0 && o.every(e => e.textContent.includes("路障"))'))
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.settled()
        taken = self.js(EDITOR_TEXT).split('\n')[line]
        self.assertTrue(taken.startswith('第1波僵尸2类型=路障'), taken)

    def test_04_hover_and_outline_and_chart_take_the_editor_to_their_line(self):
        self.choose(ROOT / 'examples' / 'demo.ini')
        outline = self.js('return [...document.querySelectorAll("#outline button")].map(b => b.textContent)')
        self.assertEqual(outline, ['文件信息', '基础信息', '波数信息', '第1波', '第2波', '第4波', '卡片信息'])
        self.js('[...document.querySelectorAll("#outline button")].find(b => b.textContent === "第4波").click()')
        lines = self.js(EDITOR_TEXT).split('\n')
        self.assertTrue(lines[self.editor_line() - 1].startswith('第4波'), lines[self.editor_line() - 1])
        self.js('document.querySelector(\'#chart g.wave[data-wave="2"]\')'
                '.dispatchEvent(new MouseEvent("click", {bubbles: true}))')
        self.assertTrue(lines[self.editor_line() - 1].startswith('第2波'), lines[self.editor_line() - 1])
        # From the keyboard: a bar takes the focus, Enter jumps.
        self.js('document.querySelector(\'#chart g.wave[data-wave="4"]\').focus()')
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.assertTrue(lines[self.editor_line() - 1].startswith('第4波'), lines[self.editor_line() - 1])
        # Hover over a zombie's name: its kind and id, from the server.
        at = self.js('const v = window.diy2lvbEditor; const i = v.state.doc.toString().indexOf("=普通僵尸") + 2;'
                     'v.dispatch({effects: []}); const r = v.coordsAtPos(i); return [r.left + 2, (r.top + r.bottom) / 2]')
        for dx in (0, 1):
            self.driver.execute_cdp_cmd('Input.dispatchMouseEvent', {'type': 'mouseMoved', 'x': at[0] + dx, 'y': at[1]})
        WebDriverWait(self.driver, 10).until(lambda d: self.js('return !!document.querySelector(".hover")'))
        self.assertIn('id', self.js('return document.querySelector(".hover").textContent'))
        self.shot('04-hover')

    def test_05_each_template_compiles_and_saves_as_lvbtool_gives(self):
        for index, source in enumerate([ROOT / 'web' / 'templates' / 'minimal.ini', ROOT / 'examples' / 'demo.ini',
                                        ROOT / 'examples' / 'large.ini']):
            with self.subTest(template=source.name):
                self.new_level(index)
                self.shot(f'05-template-{index}')
                self.assertEqual(self.text('file-encoding'), 'GBK')
                name = self.text('file-name')[:-len('.ini')]
                description = self.assert_downloads_match_lvbtool(name)
                expected = source.read_bytes()
                if index == 0:  # kept as UTF-8 in the tree, a new level is GBK
                    expected = expected.decode('utf-8').encode('gbk')
                self.assertEqual(description, expected)

    def test_06_text_gbk_cannot_hold_saves_as_utf8_with_a_mark(self):
        self.new_level(0)
        self.cursor_to(2)
        ActionChains(self.driver).send_keys('한').perform()
        self.settled()
        description = self.assert_downloads_match_lvbtool('新关卡')
        self.assertTrue(description.startswith(b'\xef\xbb\xbf'))
        self.assertIn('한'.encode(), description)
        self.assertEqual(self.js('return document.body.dataset.notice'), 'encoding')
        self.assertEqual(self.text('file-encoding'), 'UTF-8（带 BOM）')
        self.shot('06-utf8-notice')

    def test_07_ctrl_s_saves_the_description(self):
        self.new_level(0)
        target = self.downloads / '新关卡.ini'
        if target.exists():
            target.unlink()
        self.cursor_to(1)
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys('s').key_up(Keys.CONTROL).perform()
        WebDriverWait(self.driver, 30).until(lambda d: target.exists() and not list(self.downloads.glob('*.crdownload')))
        time.sleep(0.1)
        self.assertEqual(target.read_bytes(), (ROOT / 'web' / 'templates' / 'minimal.ini').read_bytes().decode().encode('gbk'))
        self.assertEqual(self.text('file-state'), '已保存')

    # --- compiled levels and faulty descriptions

    def test_10_compiled_level_opens_its_description_beside_its_dump(self):
        level = self.work / 'demo.lvb'
        native('compile', str(ROOT / 'examples' / 'demo.ini'), '-o', str(level), '--timestamp', str(TIME_STAMP))
        self.choose(level)
        self.shot('10-level')
        self.assertEqual(self.text('checksum'), '文件完好，校验和正确。')
        self.assertEqual(self.text('dump'), native('dump', str(level)).stdout.decode())
        expected = self.work / 'native.ini'
        native('decompile', str(level), '-o', str(expected))
        self.assertEqual(self.js(EDITOR_TEXT), expected.read_bytes().decode('gbk').replace('\r\n', '\n'))
        self.assertEqual(self.text('file-name'), 'demo.ini')
        self.assertEqual(self.assert_downloads_match_lvbtool('demo'), expected.read_bytes())

        damaged = bytearray(level.read_bytes())
        damaged[-1] ^= 0x01
        (self.work / 'damaged.lvb').write_bytes(damaged)
        self.choose(self.work / 'damaged.lvb')
        self.shot('10-level-damaged')
        dump = native('dump', str(self.work / 'damaged.lvb'), check=False)
        self.assertEqual(self.text('checksum'), dump.stderr.decode().strip().split(': ', 1)[1])
        self.assertEqual(self.text('dump'), dump.stdout.decode())
        self.assertEqual(self.js('return document.body.dataset.notice'), 'damaged')
        salvaged = self.work / 'salvaged.ini'
        native('decompile', '--ignore-checksum', str(self.work / 'damaged.lvb'), '-o', str(salvaged))
        self.assertEqual(self.download('save-description', 'damaged.ini'), salvaged.read_bytes())

        # Cut before its blocks: the description is what decompile --ignore-checksum recovers, the lost
        # blocks as their defaults, and the damage is said.
        (self.work / 'cut.lvb').write_bytes(level.read_bytes()[:40])
        self.choose(self.work / 'cut.lvb')
        self.shot('10-level-cut')
        self.assertEqual(self.js('return document.body.dataset.notice'), 'damaged')
        recovered = self.work / 'recovered.ini'
        native('decompile', '--ignore-checksum', str(self.work / 'cut.lvb'), '-o', str(recovered))
        self.assertEqual(self.download('save-description', 'cut.ini'), recovered.read_bytes())

    def test_11_faulty_description_shows_its_message_and_offers_no_level(self):
        bad = self.work / 'bad.ini'
        bad.write_bytes('[文件信息]\r\n关卡名=x\r\n作者名=y\r\n关卡简介=z\r\n[基础信息]\r\n关卡背景=枫威湖\r\n'
                        '关卡难度=很难\r\n'.encode('gbk'))
        self.choose(bad)
        self.shot('11-fault')
        stderr = native('compile', str(bad), '-o', str(self.work / 'bad.lvb'), check=False).stderr.decode()
        where, message = stderr.strip().split(': ', 1)
        line = where.rsplit(':', 1)[1]
        self.assertEqual(self.js('return document.getElementById("compile-result").className'), 'failure')
        self.assertIn(message, self.text('compile-result'))
        self.assertIn(f'第 {line} 行：{message}', self.findings())
        self.assertFalse(self.shown('chart-box'))
        target = self.downloads / 'bad.lvb'
        self.driver.find_element(By.ID, 'save-level').click()
        WebDriverWait(self.driver, 10).until(lambda d: self.js('return document.body.dataset.notice') == 'compile')
        self.assertIn(message, self.text('notice'))
        time.sleep(0.5)
        self.assertFalse(target.exists())

    def test_12_a_long_files_fault_takes_the_editor_to_its_line(self):
        long = self.work / 'long.ini'
        lines = ['[文件信息]', '关卡名=x', '作者名=y', '关卡简介=z'] + [f';{i}' for i in range(1800)] + \
                ['[基础信息]', '关卡背景=枫威湖', '关卡难度=很难']
        long.write_bytes('\r\n'.join(lines).encode('gbk'))
        self.choose(long)
        self.js('document.querySelector("#compile-result button").click()')
        self.assertEqual(self.editor_line(), len(lines))
        self.assertTrue(self.js('const r = window.diy2lvbEditor.coordsAtPos(window.diy2lvbEditor.state.selection.main.head);'
                                'return r !== null && r.top >= 0 && r.bottom <= innerHeight'))
        self.shot('12-long-file-fault-line')

    def test_13_a_dropped_file_opens_as_a_chosen_one(self):
        level = (ROOT / 'examples' / 'demo.lvb').read_bytes()
        self.js("document.body.dataset.state = 'opening'")
        self.js('''const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
                   const transfer = new DataTransfer();
                   transfer.items.add(new File([bytes], 'dropped.lvb'));
                   for (const type of ['dragover', 'drop'])
                     document.getElementById('editor').dispatchEvent(
                         new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));''',
                base64.b64encode(level).decode())
        WebDriverWait(self.driver, 60).until(lambda d: self.js('return document.body.dataset.state') == 'shown')
        self.assertEqual(self.text('file-name'), 'dropped.ini')
        self.assertEqual(self.text('dump'), native('dump', str(ROOT / 'examples' / 'demo.lvb')).stdout.decode())

    def test_14_files_that_are_no_description_are_refused_in_words(self):
        self.new_level(1)
        before = self.js(EDITOR_TEXT)
        png = base64.b64decode('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==')
        rng = random.Random(24)
        cases = {'empty.ini': (b'', '空的'), 'picture.png': (png, '不是描述文件'),
                 'noise.ini': (bytes(rng.randrange(256) for _ in range(4096)).replace(b'[', b'.'), '不是描述文件')}
        for name, (content, words) in cases.items():
            with self.subTest(file=name):
                (self.work / name).write_bytes(content)
                self.choose(self.work / name, expect='refused')
                self.assertEqual(self.js('return document.body.dataset.notice'), 'not-description')
                self.assertIn(words, self.text('notice'))
                self.assertIn('编辑器里的文本没有改动', self.text('notice'))
                self.assertEqual(self.js(EDITOR_TEXT), before)
                self.shot(f'14-refused-{name.split(".")[0]}')
        # Too large for the page: refused before it is read (a sparse file costs no disk).
        huge = self.work / 'huge.ini'
        with open(huge, 'wb') as f:
            f.truncate(200 * 1024 * 1024)
        self.choose(huge, expect='refused')
        self.assertEqual(self.js('return document.body.dataset.notice'), 'too-large')
        self.assertIn('文件太大', self.text('notice'))
        self.assertEqual(self.js(EDITOR_TEXT), before)
        self.shot('14-refused-too-large')
        huge.unlink()

    # --- nothing lost

    def test_20_the_text_survives_a_reload_and_is_listed_with_a_way_to_discard(self):
        self.new_level(0)
        self.cursor_to(2)
        ActionChains(self.driver).send_keys('（重新载入后还在）').perform()
        self.settled()
        WebDriverWait(self.driver, 10).until(lambda d: self.js(
            'return document.body.dataset.kept === document.body.dataset.version'))
        typed = self.js(EDITOR_TEXT)
        # Unsaved changes: closing asks first.
        self.assertTrue(self.js('const e = new Event("beforeunload", {cancelable: true});'
                                'dispatchEvent(e); return e.defaultPrevented'))
        self.driver.execute_script('location.reload()')
        try:
            self.driver.switch_to.alert.accept()
        except NoAlertPresentException:
            pass
        self.wait_ready(self.driver)
        self.settled()
        self.assertEqual(self.js(EDITOR_TEXT), typed)
        self.assertEqual(self.text('file-name'), '新关卡.ini')
        self.assertIn('未保存', self.text('file-state'))
        recent = self.js('return [...document.querySelectorAll("#recent li")].map(li => li.textContent)')
        self.assertTrue(any(r.startswith('新关卡.ini') for r in recent), recent)
        self.shot('20-after-reload')
        # Discarding a level that is not the current one takes it off the list.
        count = len(recent)
        self.js('window.confirm = () => true;'
                'document.querySelector("#recent li:not(.current) button.discard").click()')
        WebDriverWait(self.driver, 10).until(lambda d: self.js(
            'return document.querySelectorAll("#recent li").length') == count - 1)

    def test_21_a_shared_link_opens_the_level_elsewhere(self):
        self.new_level(1)
        self.cursor_to(2)
        ActionChains(self.driver).send_keys('（分享）').perform()
        self.settled()
        typed = self.js(EDITOR_TEXT)
        self.driver.find_element(By.ID, 'share').click()
        WebDriverWait(self.driver, 10).until(lambda d: self.js('return document.getElementById("share-link").value'))
        link = self.js('return document.getElementById("share-link").value')
        self.assertIn('#level=', link)
        self.assertTrue(link.startswith(pathlib.Path(ARGS.page).resolve().as_uri()))
        self.shot('21-share')
        # Another browser, nothing kept in it: the link alone brings the level.
        other = browser(self.downloads)
        try:
            other.get(link)
            self.wait_ready(other)
            WebDriverWait(other, 30).until(lambda d: d.execute_script(EDITOR_TEXT) == typed)
            self.assertEqual(other.execute_script('return document.getElementById("file-name").textContent'),
                             '示例关卡.ini')
        finally:
            other.quit()
        # Pasted into a page that has its own levels: the same level again.
        self.new_level(0)
        self.driver.find_element(By.ID, 'open-shared').send_keys(link, Keys.ENTER)
        WebDriverWait(self.driver, 30).until(lambda d: self.js(EDITOR_TEXT) == typed)
        self.driver.find_element(By.ID, 'open-shared').send_keys('not a link', Keys.ENTER)
        self.assertEqual(self.js('return document.body.dataset.notice'), 'shared')
        self.assertEqual(self.js(EDITOR_TEXT), typed)

    # --- failures in words

    def test_29_a_core_failure_is_said_and_the_text_kept(self):
        self.new_level(1)
        before = self.js(EDITOR_TEXT)
        # A request the worker cannot answer fails inside it, as a core that ran out of memory would.
        self.js('window.diy2lvbWorker.postMessage({type: "no such request", id: -1})')
        WebDriverWait(self.driver, 10).until(lambda d: self.js('return document.body.dataset.notice') == 'core')
        self.assertIn('编辑器里的文本没有丢失', self.text('notice'))
        self.assertEqual(self.js(EDITOR_TEXT), before)
        self.shot('29-core-failure')
        # The worker goes on: the next text is checked as before.
        self.set_text(before)

    def test_30_no_webassembly_is_said_and_the_editor_still_works(self):
        other = browser(self.downloads)
        try:
            other.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': 'delete self.WebAssembly;'})
            other.get(self.url)
            WebDriverWait(other, 30).until(lambda d: d.execute_script('return document.body.dataset.core') == 'missing')
            self.assertEqual(other.execute_script('return document.body.dataset.notice'), 'no-wasm')
            self.assertIn('WebAssembly', other.execute_script('return document.getElementById("notice").textContent'))
            # The editor still takes text, keeps it and saves it as UTF-8 with a mark.
            text = other.execute_script(EDITOR_TEXT)
            self.assertIn('[文件信息]', text)
            other.execute_script('const v = window.diy2lvbEditor; v.dispatch({changes: {from: 0, insert: "\\n"}})')
            WebDriverWait(other, 10).until(lambda d: d.execute_script(
                'return document.body.dataset.kept === document.body.dataset.version'))
            target = self.downloads / '新关卡.ini'
            if target.exists():
                target.unlink()
            other.find_element(By.ID, 'save-description').click()
            WebDriverWait(other, 30).until(lambda d: target.exists() and not list(self.downloads.glob('*.crdownload')))
            time.sleep(0.1)
            saved = target.read_bytes()
            self.assertEqual(saved, b'\xef\xbb\xbf' + ('\n' + text).replace('\n', '\r\n').encode())
            other.save_screenshot(str(self.shots / '30-no-webassembly.png'))
        finally:
            other.quit()

    def test_31_no_javascript_is_said(self):
        other = browser(self.downloads)
        try:
            other.execute_cdp_cmd('Emulation.setScriptExecutionDisabled', {'value': True})
            other.get(self.url)
            shown = other.find_element(By.CSS_SELECTOR, '.no-script')
            self.assertTrue(shown.is_displayed())
            self.assertIn('JavaScript', shown.text)
            other.save_screenshot(str(self.shots / '31-no-javascript.png'))
        finally:
            other.quit()

    def test_32_a_bad_time_stamp_is_refused_in_words(self):
        other = browser(self.downloads)
        try:
            other.get(pathlib.Path(ARGS.page).resolve().as_uri() + '?timestamp=12x')
            self.wait_ready(other)
            self.assertEqual(other.execute_script('return document.body.dataset.notice'), 'timestamp')
            self.assertIn('12x', other.execute_script('return document.getElementById("notice").textContent'))
            other.find_element(By.ID, 'save-level').click()
            self.assertEqual(other.execute_script('return document.body.dataset.notice'), 'timestamp')
            other.save_screenshot(str(self.shots / '32-bad-time-stamp.png'))
        finally:
            other.quit()

    # --- the names list, the keyboard, sizes

    def test_40_names_list_is_searchable(self):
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
        self.shot('40-names')
        found = int(''.join(c for c in self.text('names-count') if c.isdigit()))
        self.assertTrue(0 < found < total, (found, total))
        rows = self.js('return [...document.querySelectorAll("#names tbody tr:not([hidden])")].map(r => r.textContent)')
        self.assertTrue(rows and all('豌豆' in r for r in rows), rows)
        box.send_keys(Keys.CONTROL, 'a', Keys.NULL, Keys.BACKSPACE, 'zzzz')
        self.assertEqual(self.text('names-count'), '找到 0 项')
        box.send_keys(Keys.CONTROL, 'a', Keys.NULL, Keys.BACKSPACE)
        self.assertEqual(self.text('names-count'), f'共 {total} 项')

    def test_41_keyboard_reaches_the_tools_and_the_editor(self):
        self.choose(ROOT / 'examples' / 'demo.ini')
        self.js('document.activeElement.blur(); window.scrollTo(0, 0)')
        reached = []
        for _ in range(16):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            reached.append(self.js('const e = document.activeElement;'
                                   'return e.id || (e.classList.contains("cm-content") ? "editor" : e.tagName)'))
        for wanted in ('template', 'new-level', 'file', 'save-description', 'save-level', 'editor'):
            self.assertIn(wanted, reached)
        # The live region says the summary, not the file.
        announced = self.text('announce')
        self.assertIn('可以编译', announced)
        self.assertLess(len(announced), 400)

    def test_42_readable_at_200_percent_zoom_and_on_a_phone(self):
        self.choose(ROOT / 'examples' / 'demo.ini')
        for name, width, height, scale in (('42-zoom-200', 640, 900, 2), ('42-phone', 390, 844, 3)):
            self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                        {'width': width, 'height': height, 'deviceScaleFactor': scale,
                                         'mobile': name.endswith('phone')})
            try:
                time.sleep(0.3)
                self.shot(name)
                self.assertLessEqual(self.js('return document.documentElement.scrollWidth'),
                                     self.js('return document.documentElement.clientWidth'))
                self.assertGreaterEqual(self.js('return parseFloat(getComputedStyle(document.body).fontSize)'), 16)
            finally:
                self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    # --- last: what the whole run asked for

    def test_90_no_request_leaves_the_page(self):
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

    def test_91_the_console_shows_no_error(self):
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
