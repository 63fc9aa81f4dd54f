#!/usr/bin/env python3
"""Writes the screen templates under assets/templates/ui/ and the store's animation
controller under assets/animators/.

All screens are laid out on the 1080 x 1920 portrait reference canvas with one set of
colours and sizes: buttons at least 120 px high, labels with an outline so they read
over the 3D view. Images name their picture by sprite: the store's item pictures
("skin/<name>", "brick/<index>") are drawn by the game from the models, the others are
PNG files under assets/sprites/ (tools/make_pictures.py); a sprite without a picture
paints the image's plain colour. Deterministic, standard library only.

  python3 tools/make_screens.py            # writes the files
  python3 tools/make_screens.py --check    # exits 1 when a file differs
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UI_DIR = os.path.join(ROOT, "assets", "templates", "ui")
ANIM_DIR = os.path.join(ROOT, "assets", "animators")

# Palette (r, g, b, a).
WHITE = (1, 1, 1, 1)
GOLD = (1, 0.85, 0.25, 1)
PANEL = (0.11, 0.16, 0.27, 0.94)
PANEL_SOLID = (0.11, 0.16, 0.27, 1)
PANEL_LIGHT = (0.2, 0.27, 0.42, 1)
DIM = (0, 0, 0, 0.55)
ORANGE = (1, 0.6, 0.12, 1)
GREEN = (0.18, 0.7, 0.36, 1)
BLUE = (0.2, 0.52, 0.9, 1)
RED = (0.9, 0.26, 0.22, 1)
GREY = (0.45, 0.5, 0.58, 1)
SHADE = (0.04, 0.05, 0.1, 0.72)
FRAME = (1, 0.84, 0.1, 1)

SKIN_NAMES = ["aoteman1", "aoteman2", "aoteman3", "bianfuxia1", "bianfuxia2", "bianfuxia3",
              "chaoren1", "chaoren2", "chaoren3", "fczlm1", "fczlm2", "fczlm3", "fczlm4", "fczlm5",
              "fczlm6", "qingnian1", "qingnian2", "qingnian3", "sangshi1", "sangshi2", "sangshi3",
              "shengdanlaoren1", "shengdanlaoren2", "shengdanlaoren3"]
# Four level themes in turn.
THEMES = [("海岛", (0.2, 0.65, 0.45, 1)), ("沙滩", (0.92, 0.72, 0.35, 1)),
          ("冰川", (0.45, 0.75, 0.95, 1)), ("火山", (0.85, 0.35, 0.25, 1))]


def c(col):
    return [round(float(x), 4) for x in col]


class Ids:
    def __init__(self):
        self.n = 0

    def new(self):
        self.n += 1
        return self.n


def ref(i):
    return {"ref": i}


def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def below_top_bars():
    """Full screen below the HUD's coin and racer bars (the top 150 px)."""
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, -75), (0, -150))


def stretch(margin=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * margin, -2 * margin))


def image(col, sprite=None, raycast=False, **kw):
    d = {"type": "Image", "color": c(col), "raycastTarget": raycast}
    if sprite:
        d["sprite"] = sprite
    d.update(kw)
    return d


def text(t, size=48, align=4, col=WHITE, bold=True, outline=True):
    return {"type": "Text", "text": t, "fontSize": size, "alignment": align, "color": c(col),
            "bold": bold, "outline": outline}


def node(name, comps, children=None, id=None, active=True):
    n = {"name": name}
    if id is not None:
        n["id"] = id
    if not active:
        n["active"] = False
    n["components"] = comps
    if children:
        n["children"] = children
    return n


def label(name, t, size, r, align=4, col=WHITE, id=None, bold=True):
    return node(name, [r, text(t, size, align, col, bold)], id=id)


def button(name, r, col, caption, call, size=56, id=None, sprite=None, children=None, active=True, target=None):
    b = {"type": "Button", "onClickCall": call}
    if target is not None:
        b["onClickTarget"] = ref(target)
    kids = [label("Caption", caption, size, stretch(), col=WHITE)] if caption else []
    return node(name, [r, image(col, sprite, True), b], kids + (children or []), id=id, active=active)


def video_tag(id=None, active=True):
    """The small "video" corner tag of a button paid by a video."""
    return node("VideoTag", [rect((1, 1), pivot=(1, 1), pos=(14, 22), size=(120, 60)),
                             image((0.95, 0.2, 0.45, 1), "ui/video_tag")],
                [label("Txt", "视频", 34, stretch())], id=id, active=active)


def frame(name, size, col, thick, id=None, active=True):
    """A selection frame: a faint fill with four bars along the edges."""
    w, h = size
    bars = [node("Top", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, thick)), image(col)]),
            node("Bottom", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, thick)), image(col)]),
            node("Left", [rect((0, 0), (0, 1), (0, 0.5), (0, 0), (thick, 0)), image(col)]),
            node("Right", [rect((1, 0), (1, 1), (1, 0.5), (0, 0), (thick, 0)), image(col)])]
    return node(name, [stretch(), image((col[0], col[1], col[2], 0.18), "ui/choose_frame")], bars, id=id, active=active)


# ----------------------------------------------------------------- start screen
def start_ui():
    ids = Ids()
    tap_txt, name_in, audio_close, skin_tip, prop_tag = (ids.new() for _ in range(5))
    children = [
        # The tap area: the middle of the screen, where the racers stand.
        button("TapBtn", rect((0, 0), (1, 1), (0.5, 0.5), (0, -40), (0, -900)), (0, 0, 0, 0), None,
               "OnTapClick"),
        node("NameBar", [rect((0, 1), pivot=(0, 1), pos=(40, -180), size=(820, 144)), image(PANEL)], [
            label("NameLabel", "名字", 44, rect((0, 0.5), pivot=(0, 0.5), pos=(24, 0), size=(120, 110))),
            node("NameInput", [rect((0, 0.5), pivot=(0, 0.5), pos=(150, 0), size=(450, 120)),
                               image((1, 1, 1, 0.92), raycast=True),
                               {"type": "InputField", "placeholder": "输入名字", "characterLimit": 12,
                                "fontSize": 48, "alignment": 4, "onEndEditCall": "OnNameInputEnd"}], id=name_in),
            button("ChangeNameBtn", rect((1, 0.5), pivot=(1, 0.5), pos=(-12, 0), size=(200, 120)), BLUE,
                   "改名", "OnChangeNameClick", 46),
        ]),
        button("SoundBtn", rect((1, 1), pivot=(1, 1), pos=(-40, -180), size=(160, 144)), PANEL_LIGHT, None,
               "OnSoundClick", sprite="ui/sound", children=[
                   label("Icon", "音效", 42, stretch()),
                   node("AudioClose", [rect((1, 0), pivot=(1, 0), pos=(10, -10), size=(70, 70)),
                                       image(RED, "ui/sound_off")], [label("X", "×", 56, stretch())],
                        id=audio_close)]),
        label("TapTxt", "点击屏幕开始比赛", 76, rect((0.5, 0), pivot=(0.5, 0), pos=(0, 470), size=(1000, 120)),
              col=GOLD, id=tap_txt),
        button("StoreBtn", rect((0.5, 0), pivot=(1, 0), pos=(-20, 240), size=(440, 170)), ORANGE, "商店",
               "onStoreClick", 64, sprite="ui/store", children=[
                   node("SkinTip", [rect((1, 1), pivot=(1, 1), pos=(18, 22), size=(64, 64)),
                                    image(RED, "ui/red_point")], [label("Mark", "!", 48, stretch())],
                        id=skin_tip, active=False)]),
        button("PropBtn", rect((0.5, 0), pivot=(0, 0), pos=(20, 240), size=(440, 170)), GREEN, None, "OnAdClick",
               sprite="ui/prop", children=[
                   label("Title", "整局道具", 58, rect((0, 1), (1, 1), (0.5, 1), (0, -18), (0, 80))),
                   label("Sub", "鞋子 · 云朵 · 砖块", 34, rect((0, 0), (1, 0), (0.5, 0), (0, 18), (0, 56)),
                         col=(0.9, 1, 0.9, 1), bold=False),
                   video_tag(prop_tag)]),
    ]
    return {"name": "StartUI", "components": [
        {"type": "StartUI", "tapTxt": ref(tap_txt), "nameInput": ref(name_in), "audioClose": ref(audio_close),
         "skinTip": ref(skin_tip), "propAdTag": ref(prop_tag)}], "children": children}


# ----------------------------------------------------------------- revive offer
def revive_ui():
    ids = Ids()
    pro = ids.new()
    panel = node("Panel", [rect(pos=(0, -170), size=(900, 1080)), image(PANEL, "ui/panel")], [
        label("Title", "复活机会", 84, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -50), size=(800, 120)), col=GOLD),
        label("Hint", "观看视频，带着20块砖回到赛道", 42, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -180), size=(840, 80)),
              bold=False),
        node("Ring", [rect(pos=(0, 40), size=(380, 380)), image((0, 0, 0, 0.45), "ui/ring_bg")], [
            node("ProImg", [stretch(), image(GOLD, "ui/ring", fillMethod=3, fillAmount=1, fillOrigin=0,
                                             fillClockwise=True)], id=pro),
            node("Inner", [rect(size=(300, 300)), image(PANEL, "ui/ring_inner")],
                 [label("Heart", "♥", 150, stretch(), col=RED)]),
        ]),
        button("ReviveBtn", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 200), size=(640, 160)), GREEN, "复活",
               "OnReviveClick", 68, sprite="ui/btn_green", children=[video_tag()]),
        button("NoReviveBtn", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(420, 120)), GREY, "放弃",
               "OnNoReviveClick", 50),
    ])
    return {"name": "ReviveUI", "components": [{"type": "ReviveUI", "proImg": ref(pro), "reviveTime": 5}],
            "children": [node("Backdrop", [below_top_bars(), image((0, 0, 0, 0.7), raycast=True)]), panel]}


# ----------------------------------------------------------------- result screen
def rank_row(name, bg, rank_col):
    return {"name": name, "components": [
        rect((0, 1), pivot=(0, 1), size=(900, 84)), {"type": "RankView", "rankTxt": ref(1), "nameTxt": ref(2),
                                                     "coinTxt": ref(3)}],
        "children": [
            node("Bg", [stretch(), image(bg, "ui/rank_bg")]),
            node("RankTxt", [rect((0, 0.5), pivot=(0, 0.5), pos=(24, 0), size=(150, 76)),
                             text("#1", 48, 3, rank_col)], id=1),
            node("NameTxt", [rect((0, 0.5), pivot=(0, 0.5), pos=(190, 0), size=(460, 76)),
                             text("", 44, 3, WHITE, False)], id=2),
            node("CoinTxt", [rect((1, 0.5), pivot=(1, 0.5), pos=(-24, 0), size=(220, 76)),
                             text("", 44, 5, GOLD)], id=3)]}


def balance_ui():
    ids = Ids()
    win, lose, cur, nxt = (ids.new() for _ in range(4))
    frm = [ids.new() for _ in range(4)]
    to = [ids.new() for _ in range(4)]
    bar, head, tail = ids.new(), ids.new(), ids.new()
    points = [ids.new() for _ in range(9)]
    box, win_rank, fail_coin, treble, elements, bg = (ids.new() for _ in range(6))

    def theme_pictures(prefix, ids_, x):
        # The pictures come from tools/make_pictures.py (assets/sprites/ui/chapter<N>.png).
        return [node(f"{prefix}{i}", [rect((0.5, 1), pivot=(0.5, 1), pos=(x, -440), size=(300, 210)),
                                      image(WHITE, f"ui/chapter{i + 1}")],
                     [node("Caption", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 58)), image((0, 0, 0, 0.45))],
                           [label("Title", name, 42, stretch())])], id=ids_[i], active=(i == 0))
                for i, (name, col) in enumerate(THEMES)]

    bar_w = 560
    marks = []
    for k in range(9):
        x = bar_w * (k + 1) / 10
        marks.append(node(f"Slot{k}", [rect((0, 0.5), pivot=(0.5, 0.5), pos=(x, 0), size=(30, 30)),
                                       image((0.1, 0.12, 0.2, 1))]))
        marks.append(node(f"ProPoint{k}", [rect((0, 0.5), pivot=(0.5, 0.5), pos=(x, 0), size=(30, 30)),
                                           image(GOLD, "ui/pro_point")], id=points[k], active=False))
    progress = node("Progress", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -680), size=(bar_w, 40))], [
        node("BarBg", [stretch(), image((0.25, 0.3, 0.42, 1), "ui/pro_bg")]),
        node("ProBar", [rect((0, 0.5), pivot=(0, 0.5), pos=(0, 0), size=(bar_w, 40)),
                        image(GREEN, "ui/pro_bar")], id=bar),
        node("ProHead", [rect((0, 0.5), pivot=(0.5, 0.5), pos=(0, 0), size=(54, 54)), image(GOLD, "ui/pro_head")],
             id=head),
        node("ProTail", [rect((1, 0.5), pivot=(0.5, 0.5), pos=(0, 0), size=(54, 54)),
                         image((0.55, 0.58, 0.65, 1), "ui/pro_tail")], id=tail),
    ] + marks)

    content = [
        node("WinObj", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -160), size=(1040, 250)), image(PANEL_SOLID, "ui/win")], [
            label("Title", "胜利!", 100, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -10), size=(800, 130)), col=GOLD),
            label("RankLabel", "名次", 52, rect((0.5, 0), pivot=(1, 0), pos=(-10, 20), size=(200, 90))),
            node("WinRankText", [rect((0.5, 0), pivot=(0, 0), pos=(10, 20), size=(260, 90)),
                                 text("#1", 72, 3, GOLD)], id=win_rank),
        ], id=win, active=False),
        node("LoseObj", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -160), size=(1040, 250)), image(PANEL_SOLID, "ui/lose")], [
            label("Title", "失败", 100, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -10), size=(800, 130)),
                  col=(0.75, 0.8, 0.9, 1)),
            label("CoinLabel", "获得金币", 52, rect((0.5, 0), pivot=(1, 0), pos=(-10, 20), size=(260, 90))),
            node("FailCoinText", [rect((0.5, 0), pivot=(0, 0), pos=(10, 20), size=(260, 90)),
                                  text("0", 72, 3, GOLD)], id=fail_coin),
        ], id=lose, active=False),
        node("ChapterBox", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -420), size=(1040, 360)), image(PANEL_SOLID)]),
        node("CurChapter", [rect((0.5, 1), pivot=(0.5, 1), pos=(-370, -655), size=(90, 90)),
                            image(PANEL_LIGHT, "ui/chapter_badge")],
             [label("CurLevelTxt", "1", 56, stretch(), col=GOLD, id=cur)]),
        node("NxtChapter", [rect((0.5, 1), pivot=(0.5, 1), pos=(370, -655), size=(90, 90)),
                            image(PANEL_LIGHT, "ui/chapter_badge")],
             [label("NxtLevelTxt", "2", 56, stretch(), col=GOLD, id=nxt)]),
        label("Arrow", "→", 90, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -480), size=(200, 120)), col=GOLD),
    ] + theme_pictures("From", frm, -300) + theme_pictures("To", to, 300) + [
        progress,
        label("ProLabel", "章节进度", 36, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -600), size=(400, 60)), bold=False),
        node("RankScroll", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -800), size=(940, 640)),
                            image((0, 0, 0, 0.35), raycast=True),
                            {"type": "ScrollRect", "content": ref(box), "horizontal": False, "vertical": True,
                             "normalizedPosition": [0, 1]}], [
            node("RankContainer", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -10), size=(900, 620)),
                                   {"type": "VerticalLayoutGroup", "spacing": 8, "childAlignment": 1,
                                    "fitHeight": True, "paddingTop": 0}], id=box)]),
        button("TrebleBtn", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 250), size=(640, 160)), GREEN, "三倍金币",
               "OnAdCLick", 64, id=treble, sprite="ui/btn_green", children=[video_tag()]),
        button("OkBtn", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 80), size=(420, 140)), ORANGE, "确定", "OnOkCLick", 60),
    ]
    children = [
        node("Backdrop", [below_top_bars(), image((0.03, 0.05, 0.12, 0.94), raycast=True)]),
        node("Elements", [stretch()], content, id=elements),
        node("Bg", [stretch(), image((0.05, 0.08, 0.16, 1), "ui/loading")],
             [label("Loading", "加载中...", 64, stretch())], id=bg, active=False),
    ]
    comp = {"type": "BalanceUI", "winObj": ref(win), "loseObj": ref(lose), "curLevelTxt": ref(cur),
            "nxtLevelTxt": ref(nxt), "fromChapters": [ref(i) for i in frm], "toChapters": [ref(i) for i in to],
            "proBar": ref(bar), "proPoints": [ref(i) for i in points], "proHead": ref(head), "proTail": ref(tail),
            "proColor": c(GOLD), "rankContainer": ref(box), "rankPfb": "ui/RankItem", "myRankPfb": "ui/MyRankItem",
            "winRankText": ref(win_rank), "failCoinText": ref(fail_coin), "trebleBtn": ref(treble),
            "elements": ref(elements), "bg": ref(bg)}
    return {"name": "BalanceUI", "components": [comp], "children": children}


# ----------------------------------------------------------------- store
CELL = (300, 236)


def locked_shade(sh):
    """The look of an item not owned: a dark veil over its picture with a padlock."""
    return node("Shade", [stretch(), image(SHADE, "ui/item_shade")],
                [node("Lock", [rect(pos=(0, 20), size=(104, 104)), image(WHITE, "ui/lock")])], id=sh)


def skin_item(i, ids, chooses, shades, items):
    it, ch, sh = ids.new(), ids.new(), ids.new()
    items.append(it)
    chooses.append(ch)
    shades.append(sh)
    # The figure's picture is drawn by the game from the skin's model (sprite "skin/<name>").
    figure = [
        node("Figure", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 36), size=(200, 200)),
                        image(WHITE, f"skin/{SKIN_NAMES[i]}")]),
        label("Name", f"皮肤{i + 1}", 34, rect((0, 0), (1, 0), (0.5, 0), (0, 8), (0, 50)), bold=False),
    ]
    return node(f"Skin{i}", [rect(size=CELL), image(PANEL_LIGHT, "ui/item_bg", True), {"type": "Button"}], figure + [
        locked_shade(sh), frame("Choose", CELL, FRAME, 10, id=ch, active=False)], id=it)


def brick_item(i, ids, chooses, shades, items):
    it, ch, sh = ids.new(), ids.new(), ids.new()
    items.append(it)
    chooses.append(ch)
    shades.append(sh)
    # Three bricks of the style, drawn by the game (sprite "brick/<index>").
    brick = node("Brick", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(190, 190)), image(WHITE, f"brick/{i}")])
    return node(f"Brick{i}", [rect(size=CELL), image(PANEL_LIGHT, "ui/item_bg", True), {"type": "Button"}], [
        brick, label("Name", f"砖块{i + 1}", 34, rect((0, 0), (1, 0), (0.5, 0), (0, 8), (0, 50)), bold=False),
        locked_shade(sh), frame("Choose", CELL, FRAME, 10, id=ch, active=False)], id=it)


def item_list(name, list_id, content_id, items):
    # Two rows of items scrolling sideways: 12 columns, three of them in view.
    return node(name, [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -190), size=(1000, 520)),
                       image((0, 0, 0, 0.3), raycast=True),
                       {"type": "ScrollRect", "content": ref(content_id), "horizontal": True, "vertical": False,
                        "normalizedPosition": [0, 1]}], [
        node("Content", [rect((0, 1), pivot=(0, 1), pos=(0, 0), size=(1000, 520)),
                         {"type": "GridLayoutGroup", "cellSize": list(CELL), "spacing": [24, 16], "constraint": 2,
                          "constraintCount": 2, "startAxis": 1, "paddingLeft": 24, "paddingRight": 24,
                          "paddingTop": 16, "paddingBottom": 16, "fitWidth": True}], items, id=content_id)],
        id=list_id)


def store_ui():
    ids = Ids()
    root, panel = ids.new(), ids.new()
    check = [ids.new(), ids.new()]
    uncheck = [ids.new(), ids.new()]
    skin_list, skin_content, brick_list, brick_content, price = (ids.new() for _ in range(5))
    sc, ss, si, bc, bs, bi = [], [], [], [], [], []
    skins = [skin_item(i, ids, sc, ss, si) for i in range(24)]
    bricks = [brick_item(i, ids, bc, bs, bi) for i in range(24)]

    tabs = []
    for p, caption in enumerate(["皮肤", "砖块"]):
        x = -250 + 500 * p
        tabs.append(button(f"PageCheck{p}", rect((0.5, 1), pivot=(0.5, 1), pos=(x, -30), size=(460, 130)), ORANGE,
                           caption, "", 60, id=check[p], sprite="ui/tab_on", active=(p == 0)))
        tabs.append(button(f"PageUnCheck{p}", rect((0.5, 1), pivot=(0.5, 1), pos=(x, -30), size=(460, 130)), GREY,
                           caption, "", 56, id=uncheck[p], sprite="ui/tab_off", active=(p != 0)))
    for t in tabs:  # tabs are bound in code; no template call
        for comp in t["components"]:
            if comp["type"] == "Button":
                del comp["onClickCall"]

    draw_btn = button("DrawBtn", rect((0.5, 0), pivot=(1, 0), pos=(-20, 36), size=(470, 170)), ORANGE, None,
                      "OnDrawClick", sprite="ui/btn_draw", children=[
                          label("Title", "抽奖", 60, rect((0, 1), (1, 1), (0.5, 1), (0, -14), (0, 80))),
                          node("Coin", [rect((0.5, 0), pivot=(1, 0), pos=(-70, 22), size=(52, 52)),
                                        image(GOLD, "ui/coin")]),
                          node("DrawCoinTxt", [rect((0.5, 0), pivot=(0, 0), pos=(-56, 14), size=(220, 66)),
                                               text("300", 52, 3, WHITE)], id=price)])
    ad_btn = button("AdDrawBtn", rect((0.5, 0), pivot=(0, 0), pos=(20, 36), size=(470, 170)), GREEN, None,
                    "OnAdClick", sprite="ui/btn_green", children=[
                        label("Title", "免费抽奖", 60, rect((0, 1), (1, 1), (0.5, 1), (0, -14), (0, 80))),
                        label("Sub", "看视频", 40, rect((0, 0), (1, 0), (0.5, 0), (0, 18), (0, 60)),
                              col=(0.9, 1, 0.9, 1), bold=False),
                        video_tag()])
    panel_node = node("Panel", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 30), size=(1040, 950)),
                                image(PANEL_SOLID, "ui/store_panel", True)],
                      tabs + [item_list("SkinScroll", skin_list, skin_content, skins),
                              item_list("BrickScroll", brick_list, brick_content, bricks),
                              draw_btn, ad_btn], id=panel)
    # The header covers the start screen's top row while the store is open.
    header = node("Header", [rect((0, 1), (1, 1), (0.5, 1), (0, -150), (0, 250)), image(PANEL_SOLID, "ui/store_header", True)], [
        label("Title", "商店", 80, rect((0.5, 0.5), pivot=(0.5, 0.5), size=(400, 120)), col=GOLD),
        button("CloseBtn", rect((1, 0.5), pivot=(1, 0.5), pos=(-40, 0), size=(150, 150)), RED, "×",
               "OnCloseClick", 90, sprite="ui/close")])
    comp = {"type": "StoreUI", "animCtrl": ref(root), "pageCheckBtns": [ref(i) for i in check],
            "pageUnCheckBtns": [ref(i) for i in uncheck], "skinScrollRect": ref(skin_list),
            "brickScrollRect": ref(brick_list), "drawCoinTxt": ref(price),
            "skinChooses": [ref(i) for i in sc], "skinShades": [ref(i) for i in ss], "skinItems": [ref(i) for i in si],
            "brickChooses": [ref(i) for i in bc], "brickShades": [ref(i) for i in bs],
            "brickItems": [ref(i) for i in bi]}
    return {"name": "StoreUI", "id": root, "components": [
        comp, {"type": "Animator", "controller": "animators/StoreUI.json"},
        {"type": "StoreAnimCtrl", "animator": ref(root), "panel": ref(panel), "slideDistance": 1400}],
        "children": [node("Backdrop", [stretch(), image((0, 0, 0, 0.25), raycast=True)]), header, panel_node]}


def store_animator():
    # Opening slides the panel in; "Close" slides it out and then, at the end of the
    # clip, takes the store off the stack before the pause stops the playback.
    return {"parameters": {"Close": False},
            "states": [
                {"name": "Close", "param": "Close", "op": "==", "value": 1, "duration": 0.35, "loop": False,
                 "events": [{"time": 0.35, "name": "OnAnimationOver"}, {"time": 0.35, "name": "OnAnimationPause"}]},
                {"name": "Open", "duration": 0.3, "loop": False}]}


def outputs():
    return {
        os.path.join(UI_DIR, "StartUI.json"): start_ui(),
        os.path.join(UI_DIR, "ReviveUI.json"): revive_ui(),
        os.path.join(UI_DIR, "BalanceUI.json"): balance_ui(),
        os.path.join(UI_DIR, "RankItem.json"): rank_row("RankItem", (0.16, 0.2, 0.32, 0.95), GOLD),
        os.path.join(UI_DIR, "MyRankItem.json"): rank_row("MyRankItem", (0.15, 0.45, 0.9, 0.95), WHITE),
        os.path.join(UI_DIR, "StoreUI.json"): store_ui(),
        os.path.join(ANIM_DIR, "StoreUI.json"): store_animator(),
    }


def main(argv):
    check = "--check" in argv
    differ = False
    for path, data in outputs().items():
        textout = json.dumps(data, ensure_ascii=False, indent=1) + "\n"
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != textout:
                        print("differs:", os.path.relpath(path, ROOT))
                        differ = True
            except OSError:
                print("missing:", os.path.relpath(path, ROOT))
                differ = True
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(textout)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
