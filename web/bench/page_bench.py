#!/usr/bin/python3
"""Figures, never pass/fail: compiling a 9999-wave description natively, with
lvbtool for Node, with the page's core under Node, and in the page in headless
Chromium (opening the file); then typing in the page's editor on
examples/large.ini and on the 9999-wave level: the time from a keystroke to
its findings on screen, and the longest the page's thread was kept from
answering a key (Event Timing: input to the next paint) or held by any task.

usage: page_bench.py [--lvbtool build/release/lvbtool] [--runs 5]
"""

import argparse
import json
import pathlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
TIME_STAMP = '1706402496'
ZOMBIES = ['普通僵尸', '旗帜僵尸', '路障僵尸', '铁桶僵尸', '撑杆僵尸', '萤火虫僵尸', '弓箭僵尸', '女巫僵尸', '永动轮僵尸']


def nine_thousand_nine_hundred_ninety_nine_waves(zombies_a_wave=10):
    rng = random.Random(20261222)
    lines = ['[文件信息]', '关卡名=九千九百九十九波', '作者名=bench', '关卡简介=generated', '[基础信息]',
             '关卡背景=凌绽原野', '关卡难度=Hard', '开始阳光=150', '[波数信息]', '关卡总波数=9999']
    for w in range(1, 10000):
        for z in range(1, zombies_a_wave + 1):
            lines.append(f'第{w}波僵尸{z}类型={rng.choice(ZOMBIES)}')
            lines.append(f'第{w}波僵尸{z}行数={rng.randrange(5)}')
    lines += ['[卡片信息]', '卡槽数量=6', '']
    return '\r\n'.join(lines).encode('gbk')


def median_seconds(command, runs, check=True):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=check, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def core_under_node(core, description, runs):
    script = f'''
const create = require({json.dumps(str(core))});
const bytes = require('fs').readFileSync({json.dumps(str(description))});
create().then((core) => {{
  const times = [];
  let size = 0;
  for (let i = 0; i < {runs}; ++i) {{
    const start = process.hrtime.bigint();
    const result = core.openDescription(bytes, 'x.ini', {TIME_STAMP});
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    size = result.level.length;
  }}
  times.sort((a, b) => a - b);
  console.log(JSON.stringify({{ms: times[Math.floor(times.length / 2)], size}}));
}});
'''
    run = subprocess.run(['node', '-e', script], check=True, capture_output=True, text=True)
    return json.loads(run.stdout)


def chromium():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    for flag in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--window-size=1280,1000'):
        options.add_argument(flag)
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    return webdriver.Chrome(service=Service(executable_path=shutil.which('chromedriver') or '/usr/bin/chromedriver'),
                            options=options)


def settled(driver, timeout=300):
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(driver, timeout).until(lambda d: d.execute_script(
        'const b = document.body.dataset;'
        'return b.version && b.findingsVersion === b.version && b.compiledVersion === b.version'))


def open_in_page(driver, page, description):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
    driver.execute_script("document.body.dataset.state = 'opening'")
    start = time.perf_counter()
    driver.find_element(By.ID, 'file').send_keys(str(description))
    WebDriverWait(driver, 300).until(lambda d: d.execute_script('return document.body.dataset.state') == 'shown')
    settled(driver)
    return (time.perf_counter() - start) * 1e3


def in_the_page(page, description, runs):
    from selenium.webdriver.support.ui import WebDriverWait
    driver = chromium()
    try:
        driver.get(page.resolve().as_uri() + f'?timestamp={TIME_STAMP}')
        WebDriverWait(driver, 60).until(lambda d: d.execute_script('return document.body.dataset.core'))
        return statistics.median(open_in_page(driver, page, description) for _ in range(runs))
    finally:
        driver.quit()


# Watches the page's thread while one types: every key's Event Timing entry
# (from the key to the next paint) and every long task.
WATCH = """
window.__watch = {events: [], tasks: []};
new PerformanceObserver((l) => { for (const e of l.getEntries())
  window.__watch.events.push([e.name, e.duration, e.processingEnd - e.processingStart]); })
  .observe({type: 'event', durationThreshold: 16, buffered: false});
new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__watch.tasks.push(e.duration); })
  .observe({type: 'longtask', buffered: false});
"""


def typing_in_the_page(page, description, keys):
    """Keys typed one at a time at the middle of the text, each waited for."""
    from selenium.webdriver.support.ui import WebDriverWait
    driver = chromium()
    try:
        driver.get(page.resolve().as_uri() + f'?timestamp={TIME_STAMP}')
        WebDriverWait(driver, 60).until(lambda d: d.execute_script('return document.body.dataset.core'))
        open_ms = open_in_page(driver, page, description)
        driver.execute_script(WATCH)
        # The cursor at the end of the middle line's value; the editor focused.
        driver.execute_script('const v = window.diy2lvbEditor; const l = v.state.doc.line(Math.ceil(v.state.doc.lines / 2));'
                              'v.dispatch({selection: {anchor: l.to}, scrollIntoView: true}); v.focus()')
        latencies, server = [], []
        for i in range(keys):
            before = driver.execute_script('return document.body.dataset.version')
            start = driver.execute_script('return performance.now()')
            if i % 2 == 0:
                driver.execute_cdp_cmd('Input.insertText', {'text': '1'})
            else:
                for kind in ('keyDown', 'keyUp'):
                    driver.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': kind, 'key': 'Backspace', 'code': 'Backspace',
                                                                       'windowsVirtualKeyCode': 8})
            WebDriverWait(driver, 60).until(lambda d: d.execute_script('return document.body.dataset.version') != before)
            settled(driver)
            shown = float(driver.execute_script('return document.body.dataset.findingsAt'))
            latencies.append(shown - start)
            server.append(float(driver.execute_script('return document.body.dataset.findingsMs')))
        # A burst as one types fast: ten keys 60 ms apart, nothing waited for.
        for _ in range(10):
            driver.execute_cdp_cmd('Input.insertText', {'text': '2'})
            time.sleep(0.06)
        settled(driver)
        time.sleep(0.3)
        watch = driver.execute_script('return window.__watch')
        longest_event = max((e[1] for e in watch['events']), default=0)
        longest_handler = max((e[2] for e in watch['events']), default=0)
        longest_task = max(watch['tasks'], default=0)
        return {'open_ms': open_ms, 'latency_ms': statistics.median(latencies), 'worst_ms': max(latencies),
                'server_ms': statistics.median(server), 'event_over_16': len(watch['events']),
                'longest_event': longest_event, 'longest_handler': longest_handler,
                'longest_task': longest_task, 'long_tasks': len(watch['tasks'])}
    finally:
        driver.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--lvbtool', default=str(ROOT / 'build' / 'release' / 'lvbtool'))
    parser.add_argument('--dist', default=str(ROOT / 'dist'))
    parser.add_argument('--runs', type=int, default=5)
    args = parser.parse_args()
    dist = pathlib.Path(args.dist)
    work = pathlib.Path(tempfile.mkdtemp(prefix='diy2lvb-page-bench-'))
    try:
        description = work / '9999-waves.ini'
        description.write_bytes(nine_thousand_nine_hundred_ninety_nine_waves())
        megabytes = description.stat().st_size / 1e6
        lines = description.read_bytes().count(b'\n')
        print(f'9999 waves x 10 zombies: {megabytes:.1f} MB, {lines} lines; median of {args.runs} runs')

        native = [args.lvbtool]
        for_node = ['node', str(dist / 'node' / 'lvbtool.js')]
        rows = []
        for label, tool in (('native', native), ('node (wasm)', for_node)):
            out = work / f'{label.split()[0]}.lvb'
            compile_s = median_seconds([*tool, 'compile', str(description), '-o', str(out), '--timestamp', TIME_STAMP],
                                       args.runs)
            # lint's status says whether it found something: a figure, not a check
            lint_s = median_seconds([*tool, 'lint', str(description)], args.runs, check=False)
            chart_s = median_seconds([*tool, 'chart', str(description), '-o', str(work / 'waves.svg')], args.runs)
            rows.append((label, compile_s, lint_s, chart_s))
        same = (work / 'native.lvb').read_bytes() == (work / 'node.lvb').read_bytes()
        print(f'{"whole process":<22} {"compile ms":>11} {"lint ms":>9} {"chart ms":>9}')
        for label, c, l, ch in rows:
            print(f'lvbtool {label:<14} {c * 1e3:11.0f} {l * 1e3:9.0f} {ch * 1e3:9.0f}')
        print(f'node / native: compile {rows[1][1] / rows[0][1]:.1f}x, lint {rows[1][2] / rows[0][2]:.1f}x, '
              f'chart {rows[1][3] / rows[0][3]:.1f}x; compiled bytes the same: {"yes" if same else "NO"}')

        node_core = core_under_node(ROOT / 'build' / 'web' / 'diy2lvb-core.js', description, args.runs)
        print(f'page core under node, openDescription (lint, compile, summary, chart): {node_core["ms"]:.0f} ms')
        wall_ms = in_the_page(dist / 'web' / 'index.html', description, min(args.runs, 3))
        native_all = rows[0][1] + rows[0][2] + rows[0][3]
        print(f'page in headless chromium: choose to findings and compile shown {wall_ms:.0f} ms '
              f'(native compile + lint + chart, three processes: {native_all * 1e3:.0f} ms)')

        print('typing in the page\'s editor (10 keys one at a time, then a burst of 10 keys 60 ms apart):')
        print(f'{"level":<22} {"open ms":>8} {"key->findings ms":>17} {"worst":>6} {"server ms":>10} '
              f'{"keys >16 ms":>11} {"longest key ms":>15} {"its handlers":>13} {"longest task":>13}')
        for label, path in (('examples/large.ini', ROOT / 'examples' / 'large.ini'), ('9999 waves x 10', description)):
            t = typing_in_the_page(dist / 'web' / 'index.html', path, 10)
            print(f'{label:<22} {t["open_ms"]:8.0f} {t["latency_ms"]:17.0f} {t["worst_ms"]:6.0f} {t["server_ms"]:10.0f} '
                  f'{t["event_over_16"]:11d} {t["longest_event"]:15.0f} {t["longest_handler"]:13.1f} '
                  f'{t["longest_task"]:13.0f}')
        print('(keys >16 ms: Event Timing entries of 16 ms or more from a key to the next paint; its handlers: the\n'
              ' longest time the page\'s handlers of such a key took; longest task: of 50 ms or more, 0 if none)')
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
