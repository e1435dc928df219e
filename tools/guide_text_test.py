#!/usr/bin/env python3
"""guide_text.py: a fixture of every mark it takes out, then the authors' guide itself, read as
Notepad shows it: no Markdown mark left, headings underlined to their width, table columns
lined up, no line wider than 100 columns.
usage: guide_text_test.py docs/guide.zh.md"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide_text  # noqa: E402

GUIDE = sys.argv.pop(1) if len(sys.argv) > 1 else None

FIXTURE = """# 标题

正文里有 **粗体** 和 `lvbtool lint`、`;`、`a.ini`，还有[链接](https://example.org)。

<!-- generated: names scenes -->
- 第一项，`关卡背景=枫威湖 ;注释` 的值
  1. 内层
<!-- end generated -->

## 表格

| 消息 | 原因 | 怎么办 |
|---|---|---|
| 必须定义关卡名 | 没有关卡名 | """ + "很长的说明，" * 30 + """`a|b` |
| 短 | 短 | 短 |

### 代码

  ```ini
  [文件信息]
  关卡名=x
  ```
"""


class FixtureTest(unittest.TestCase):
    def test_marks_go_and_layout_holds(self):
        text = guide_text.convert(FIXTURE)
        lines = text.split("\n")
        self.assertEqual(lines[0:2], ["标题", "===="])
        self.assertIn("正文里有 粗体 和「lvbtool lint」、「;」、a.ini，还有链接（https://example.org）。", lines)
        self.assertIn("- 第一项，「关卡背景=枫威湖 ;注释」的值", lines)
        self.assertIn("  1. 内层", lines)
        self.assertNotIn("<!--", text)
        self.assertEqual(lines[lines.index("表格") + 1], "----")
        self.assertEqual(lines[lines.index("代码") + 1], "~~~~")
        self.assertIn("      [文件信息]", lines)  # the block's own indent, and four more
        self.assertIn("      关卡名=x", lines)
        head = next(l for l in lines if l.startswith("消息"))
        rule = lines[lines.index(head) + 1]
        self.assertRegex(rule, r"^-+  -+  -+$")
        starts = [m.start() for m in re.finditer(r"-+", rule)]
        self.assertEqual(len(starts), 3)
        # The cells of a row start where the rule's columns do (counted in screen columns).
        row = next(l for l in lines if l.startswith("短"))
        self.assertEqual([guide_text.width(row[:i]) for i, c in enumerate(row) if c == "短"], starts)
        for l in lines[lines.index(rule) + 1:]:
            if not l or l.startswith("代码"):
                break
            self.assertLessEqual(guide_text.width(l), 100, l)
        self.assertIn("a|b", text)

    def test_a_long_line_wraps_under_its_item(self):
        lines = guide_text.convert("- " + "字" * 120 + "\n").split("\n")
        self.assertEqual(guide_text.width(lines[0]), 100)
        self.assertTrue(lines[1].startswith("  字"))


@unittest.skipUnless(GUIDE, "no guide given")
class GuideTest(unittest.TestCase):
    def setUp(self):
        out = os.path.join(tempfile.mkdtemp(), "guide.txt")
        subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "guide_text.py"), GUIDE, out],
                       check=True)
        with open(out, "rb") as f:
            self.raw = f.read()
        self.lines = self.raw.decode("utf-8-sig").split("\r\n")

    def test_notepad_reads_it(self):
        self.assertTrue(self.raw.startswith(b"\xef\xbb\xbf"))
        self.assertNotIn(b"\n", self.raw.replace(b"\r\n", b""))

    def test_no_markdown_mark_is_left(self):
        for n, line in enumerate(self.lines, 1):
            self.assertNotRegex(line, r"^\s*#|```|`|\*\*|<!--|^\s*\|.*\|\s*$", f"line {n}: {line}")

    def test_every_line_fits_in_100_columns(self):
        for n, line in enumerate(self.lines, 1):
            self.assertLessEqual(guide_text.width(line), 100, f"line {n}: {line}")

    def test_headings_are_underlined_to_their_width(self):
        with open(GUIDE, encoding="utf-8") as f:
            headings = [guide_text.inline(m) for m in re.findall(r"^#{1,3} +(.*)$", f.read(), re.M)]
        for heading in headings:
            at = self.lines.index(heading)
            self.assertRegex(self.lines[at + 1], r"^(=+|-+|~+)$", heading)
            self.assertEqual(len(self.lines[at + 1]), guide_text.width(heading), heading)

    def test_table_rows_line_up_with_their_rule(self):
        rules = [n for n, l in enumerate(self.lines) if re.fullmatch(r"-+(  -+)+", l)]
        self.assertTrue(rules, "no table in the guide")
        for at in rules:
            starts = [m.start() for m in re.finditer(r"-+", self.lines[at])]
            head = self.lines[at - 1]
            for start in starts[1:]:
                # The header's cell begins at its column: a blank before it in screen columns.
                prefix = ""
                for c in head:
                    if guide_text.width(prefix) >= start:
                        break
                    prefix += c
                self.assertEqual(guide_text.width(prefix), start, head)
                self.assertTrue(prefix.endswith("  "), head)


if __name__ == "__main__":
    unittest.main()
