#!/usr/bin/env python3
"""Writes examples/large.ini: a long, realistic level (seeded, so it never changes)."""
import random
from pathlib import Path

rng = random.Random(20261221)
zombies_by_stage = [
    ["普通僵尸", "路障僵尸"],
    ["普通僵尸", "路障僵尸", "撑杆僵尸", "铁桶僵尸"],
    ["路障星仪僵尸", "持铁桶僵尸", "撑魅惑杆僵尸", "萤火虫僵尸", "弓箭僵尸"],
    ["铁桶僵尸", "弓箭僵尸", "女巫僵尸", "永动轮僵尸", "萤火虫僵尸"],
]
waves = 80
lines = [
    "[文件信息]",
    "关卡名=凌绽原野·长夜",
    "作者名=雾岛工作室",
    "关卡简介=八十波的长夜。<br/>前二十波是热身，第四十波起弓箭与女巫登场；<br/>每十波有一面旗帜。",
    "",
    "[基础信息]",
    "关卡背景=凌绽原野",
    "关卡难度=Impossible",
    "所选路线=导向蓟线",
    "卡槽虚无=否",
    "推车虚无=是",
    "阳光虚无=否",
    "加点虚无=否",
    "卡槽加点=2",
    "阳光加点=1",
    "推车加点=0",
    "被动加点=3",
    "主动加点=2",
    "开始阳光=300",
    "",
    "[波数信息]",
    f"关卡总波数={waves}",
]
for w in range(1, waves + 1):
    stage = zombies_by_stage[min(3, (w - 1) // 20)]
    count = 3 + w // 4 + rng.randrange(3)
    n = 1
    if w % 10 == 0:
        lines.append(f"第{w}波僵尸{n}类型={'旗帜僵尸' if w % 20 else '摇旗僵尸'}")
        lines.append(f"第{w}波僵尸{n}行数={rng.randrange(5)}")
        n += 1
    for _ in range(count):
        lines.append(f"第{w}波僵尸{n}类型={rng.choice(stage)}")
        if rng.random() < 0.85:
            lines.append(f"第{w}波僵尸{n}行数={rng.randrange(5)}")
        n += 1
lines += [
    "",
    "[卡片信息]",
    "卡槽数量=8",
    "不启用选卡=是",
    "不预览僵尸=否",
    "卡槽卡片=豌豆射手,向日葵,坚果墙,,荷叶",
    "禁用卡片=樱桃炸弹,土豆地雷",
    "未拥有卡片=苹果鼓瑟手,滇池牡丹,闪电芦苇",
    "强制携带卡片=向日葵,豌豆射手",
    "",
]
out = Path(__file__).resolve().parent.parent / "examples" / "large.ini"
out.write_bytes("\r\n".join(lines).encode("gbk"))
