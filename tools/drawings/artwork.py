"""The drawing sources of the window: panels, captions, parameter labels,
control wells and the drawn names of choice values, in the light ("default")
and dark styles, with their translations.

Coordinates are the window's unscaled layout pixels: the main layout is
600 x 372, the advanced pane adds 600..870 (its pages lie further right, at
874 and 1148). Parameter labels and wells are in the control's own
coordinates (0, 0 at the control's top left).
"""

import math

from textpaths import CLOSE, LINE, MOVE

LANGUAGES = ["en", "es", "pt", "fr", "it", "ko", "ja", "zh-Hans", "zh-Hant"]

# Light and dark colours (ARGB).
WASH = (0xFFF7F7F7, 0xFF1A1A1A)
PANEL = (0xFFFFFFFF, 0xFF242226)
PANEL_EDGE = (0xFFDAD5DF, 0xFF3A3540)
WELL = (0xFFF0ECF3, 0xFF2E2B32)
WELL_EDGE = (0xFFD6CEDD, 0xFF433D4A)
CAPTION = (0xFF694D80, 0xFFC1AFCF)
LABEL = (0xFF5A4E64, 0xFFBDB4C4)
VALUE = (0xFF694D80, 0xFFC1AFCF)
SIDEBAR = (0xFF694D80, 0xFF3E2F4B)
BANNER = (0xFF4F3960, 0xFF2C2134)
ON_THEME = (0xFFFFFFFF, 0xFFE6DDED)
# The name a switch shows on its own filled frame: white on the deep fills,
# dark on the pale fill the soft switches take in the dark style.
ON_FILL_DEEP = (0xFFFFFFFF, 0xFFFFFFFF)
ON_FILL_SOFT = (0xFFFFFFFF, 0xFF242226)
SHADOW = 0xFF000000

# Texts and their translations. Words without an entry for a language are
# drawn in English by the reader's fallback.
T = {
    "TARGET": {"es": "OBJETIVO", "pt": "ALVO", "fr": "CIBLE", "it": "OBIETTIVO", "ko": "목표",
               "ja": "ターゲット", "zh-Hans": "目标", "zh-Hant": "目標"},
    "TRIM": {"es": "AJUSTE", "pt": "AJUSTE", "fr": "GAIN", "it": "GUADAGNO", "ko": "트림", "ja": "トリム",
             "zh-Hans": "增益", "zh-Hant": "增益"},
    "METER": {"es": "MEDIDOR", "pt": "MEDIDOR", "fr": "MESURE", "it": "MISURA", "ko": "미터", "ja": "メーター",
              "zh-Hans": "表头", "zh-Hant": "表頭"},
    "LOUDNESS METER": {"es": "MEDIDOR DE SONORIDAD", "pt": "MEDIDOR DE LOUDNESS", "fr": "MESURE DE SONIE",
                       "it": "MISURATORE DI LOUDNESS", "ko": "라우드니스 미터", "ja": "ラウドネスメーター",
                       "zh-Hans": "响度表", "zh-Hant": "響度表"},
    "LEFT": {"es": "IZQUIERDA", "pt": "ESQUERDA", "fr": "GAUCHE", "it": "SINISTRA", "ko": "왼쪽", "ja": "左",
             "zh-Hans": "左", "zh-Hant": "左"},
    "RIGHT": {"es": "DERECHA", "pt": "DIREITA", "fr": "DROITE", "it": "DESTRA", "ko": "오른쪽", "ja": "右",
              "zh-Hans": "右", "zh-Hant": "右"},
    # The reset button is narrow: the Latin languages keep the short English word.
    "RESET": {"ko": "리셋", "ja": "リセット", "zh-Hans": "重置", "zh-Hant": "重置"},
    "APPLY": {"es": "APLICAR", "pt": "APLICAR", "fr": "APPLIQUER", "it": "APPLICA", "ko": "적용", "ja": "適用",
              "zh-Hans": "应用", "zh-Hant": "應用"},
    "Reset On Apply": {"es": "Reiniciar al aplicar", "pt": "Zerar ao aplicar", "fr": "RAZ à l'application",
                       "it": "Azzera all'applicazione", "ko": "적용 시 초기화", "ja": "適用時にリセット",
                       "zh-Hans": "应用时重置", "zh-Hant": "應用時重置"},
    "Reset On Playback": {"es": "Reiniciar al reproducir", "pt": "Zerar ao reproduzir", "fr": "RAZ à la lecture",
                          "it": "Azzera in riproduzione", "ko": "재생 시 초기화", "ja": "再生時にリセット",
                          "zh-Hans": "播放时重置", "zh-Hant": "播放時重置"},
    "Playback Only": {"es": "Solo en reproducción", "pt": "Só na reprodução", "fr": "Lecture seulement",
                      "it": "Solo in riproduzione", "ko": "재생 중에만", "ja": "再生中のみ", "zh-Hans": "仅播放时",
                      "zh-Hant": "僅播放時"},
    "UI Only": {"es": "Solo con interfaz", "pt": "Só com interface", "fr": "Interface seulement",
                "it": "Solo con interfaccia", "ko": "UI 표시 중에만", "ja": "UI表示中のみ", "zh-Hans": "仅界面打开时",
                "zh-Hant": "僅介面開啟時"},
    "Ignore Silence": {"es": "Ignorar silencio", "pt": "Ignorar silêncio", "fr": "Ignorer le silence",
                       "it": "Ignora silenzio", "ko": "무음 무시", "ja": "無音を無視", "zh-Hans": "忽略静音",
                       "zh-Hant": "忽略靜音"},
    "Offset": {"es": "Desplazamiento", "pt": "Deslocamento", "fr": "Décalage", "it": "Scostamento",
               "ko": "오프셋", "ja": "オフセット", "zh-Hans": "偏移", "zh-Hant": "偏移"},
    "Units": {"es": "Unidades", "pt": "Unidades", "fr": "Unités", "it": "Unità", "ko": "단위", "ja": "単位",
              "zh-Hans": "单位", "zh-Hant": "單位"},
    "Off": {"es": "No", "pt": "Não", "fr": "Non", "it": "No", "ko": "끔", "ja": "オフ", "zh-Hans": "关",
            "zh-Hant": "關"},
    "On": {"es": "Sí", "pt": "Sim", "fr": "Oui", "it": "Sì", "ko": "켬", "ja": "オン", "zh-Hans": "开",
           "zh-Hant": "開"},
    "Momentary": {"es": "Momentáneo", "pt": "Momentâneo", "fr": "Momentané", "it": "Momentaneo", "ko": "순간",
                  "ja": "瞬間的", "zh-Hans": "瞬间", "zh-Hant": "瞬間"},
    "Short Term": {"es": "Corto Plazo", "pt": "Curto Prazo", "fr": "Court Terme", "it": "Breve Termine",
                   "ko": "단기", "ja": "短期的", "zh-Hans": "短期", "zh-Hant": "短期"},
    "Long Term": {"es": "Largo Plazo", "pt": "Longo Prazo", "fr": "Long Terme", "it": "Lungo Termine",
                  "ko": "장기", "ja": "長期的", "zh-Hans": "长期", "zh-Hant": "長期"},
    "Absolute": {"es": "Absoluto", "pt": "Absoluto", "fr": "Absolu", "it": "Assoluto", "ko": "절대", "ja": "絶対",
                 "zh-Hans": "绝对", "zh-Hant": "絕對"},
    "Relative": {"es": "Relativo", "pt": "Relativo", "fr": "Relatif", "it": "Relativo", "ko": "상대", "ja": "相対",
                 "zh-Hans": "相对", "zh-Hant": "相對"},
    "Channel": {"es": "Canal", "pt": "Canal", "fr": "Canal", "it": "Canale", "ko": "채널", "ja": "チャンネル",
                "zh-Hans": "声道", "zh-Hant": "聲道"},
    "Summary": {"es": "Resumen", "pt": "Resumo", "fr": "Résumé", "it": "Riepilogo", "ko": "요약", "ja": "概要",
                "zh-Hans": "摘要", "zh-Hant": "摘要"},
    "Crest Factor": {"es": "Factor de Cresta", "pt": "Fator de Crista", "fr": "Facteur de Crête",
                     "it": "Fattore di Cresta", "ko": "크레스트 팩터", "ja": "クレストファクター",
                     "zh-Hans": "峰值因数", "zh-Hant": "峰值因數"},
    "Options": {"es": "Opciones", "pt": "Opções", "fr": "Options", "it": "Opzioni", "ko": "옵션", "ja": "オプション",
                "zh-Hans": "选项", "zh-Hant": "選項"},
}

# The value names of the plug-in's choice parameters, by parameter index (the
# same texts as the plug-in's parameter table); the sketch controls (6, 7,
# 29) draw their own scales and have none.
OFF_ON = ["Off", "On"]
VALUE_NAMES = {
    0: OFF_ON,
    5: ["LUFS", "RMS", "Peak", "True Peak"],
    8: ["LTR", "RTL"],
    10: ["Momentary", "Short Term", "Long Term"],
    11: OFF_ON, 12: OFF_ON, 13: OFF_ON, 14: OFF_ON,
    15: ["Max Peak", "Max True Peak", "Max Momentary", "Max Short Term", "Loudness Range"],
    16: OFF_ON, 17: OFF_ON, 18: OFF_ON, 19: OFF_ON, 20: OFF_ON, 21: OFF_ON, 22: OFF_ON, 23: OFF_ON,
    26: ["ST", "LT"],
    27: OFF_ON, 28: OFF_ON,
    30: OFF_ON, 31: OFF_ON, 32: OFF_ON, 33: OFF_ON, 34: OFF_ON,
    36: ["Absolute", "Relative"],
    39: ["Channel", "Summary", "Options"],
}

# The channel switches show what they switch in both states; the frame's
# fill tells on from off. The same letters read in every language.
SWITCH_NAMES = {16: "LINK", 17: "\u00d8", 18: "S", 19: "M", 20: "MONO", 21: "\u00d8", 22: "S", 23: "M"}

# The momentary buttons name their action in both states (the press shows in
# the frame's fill). Under the main panel's Apply button the loudness delta
# reads out, so that button carries no label of its own.
TRIGGER_NAMES = {11: "RESET", 12: "APPLY", 13: "APPLY", 14: "APPLY", 27: "APPLY", 28: "APPLY"}
# The widest a trigger's name may be (the reset button is 32 wide).
TRIGGER_WIDTH = {11: 24}

# The measurement window's names share their 92 x 40 cells with the loudness
# readouts: (widest, stored height). The width keeps a name clear of the
# cell's swatch; the toggle centres a name's stored bounds in its cell, so
# bounds reaching 30 below the name's top set it 5 from the cell's top,
# above the readout.
NAME_ABOVE_READOUT = {10: (56, 30)}

# Switches whose frame fills with their colour when the value is 1 (the
# two-value switches of frame style 4), with the colours of that value's name.
FILLED_WHEN_ON = {8: ON_FILL_SOFT, **{i: ON_FILL_SOFT for i in range(16, 24)},
                  **{i: ON_FILL_DEEP for i in range(30, 35)}}

# Choices shown on the sidebar's fill (the meter mode): their names take the
# sidebar's text colour, and the widest must fit the control (60 wide, its
# arrows at the edges).
SIDEBAR_NAMES = {15: 44}

# The master switch: a round button on the sidebar (its hit area, in its own
# coordinates) showing the power sign over the state's word, bright when on
# and faint when off.
MASTER = 0
MASTER_AREA = (3, 3, 46, 46)
MASTER_ON = (0xFFFFFFFF, 0xFFE6DDED)
MASTER_OFF = (0x80FFFFFF, 0x73E6DDED)
MASTER_RING = (0x59FFFFFF, 0x40E6DDED)

# Value names the parameter table translates itself (meter type, meter mode).
VALUE_TRANSLATIONS = {
    5: {"es": ["LUFS", "RMS", "Pico", "Pico Verdadero"], "fr": ["LUFS", "RMS", "Crête", "Crête Réelle"],
        "it": ["LUFS", "RMS", "Picco", "Vero Picco"], "ja": ["LUFS", "RMS", "ピーク", "トゥルー ピーク"],
        "ko": ["LUFS", "RMS", "피크", "트루 피크"], "pt": ["LUFS", "RMS", "Pico", "Pico Verdadeiro"],
        "zh-Hans": ["LUFS", "RMS", "峰值", "真实 峰值"], "zh-Hant": ["LUFS", "RMS", "峰值", "真實 峰值"]},
    15: {"es": ["Pico Máximo", "Pico Verdadero Máximo", "Momentáneo Máximo", "Corto Plazo Máximo",
                "Rango de Volumen"],
         "fr": ["Crête Maximale", "Crête Réelle Maximale", "Maximum Momentané", "Maximum Court Terme",
                "Plage Dynamique"],
         "it": ["Picco Massimo", "Vero Picco Massimo", "Massimo Momentaneo", "Massimo Breve Termine",
                "Intervallo Volume"],
         "ja": ["ピーク 最大値", "トゥルーピーク 最大値", "瞬間的 最大値", "短期的 最大値", "ラウドネス レンジ"],
         "ko": ["최대 피크", "최대 트루피크", "순간 최대치", "단기 최대치", "음량 범위"],
         "pt": ["Pico Máximo", "Pico Verdadeiro Máximo", "Momentâneo Máximo", "Curto Prazo Máximo",
                "Variação de Loudness"],
         "zh-Hans": ["最大 峰值", "最大 真实峰值", "最大 瞬间", "最大 短期", "响度 范围"],
         "zh-Hant": ["最大 峰值", "最大 真實峰值", "最大 瞬間", "最大 短期", "響度 範圍"]},
}

# The summary page names its rows and extras with the meter types' and meter
# modes' own value names, in every language.
for _index in (5, 15):
    for _v, _english in enumerate(VALUE_NAMES[_index]):
        T.setdefault(_english, {language: names[_v] for language, names in VALUE_TRANSLATIONS[_index].items()})

# Control rectangles (x, y, width, height) and hit areas (relative), the
# parts of the parameter table the artwork is fitted around.
PARAMETER_COUNT = 40
BOUNDS = {
    12: (414, 272, 110, 48), 13: (414, 272, 110, 48), 14: (414, 272, 110, 48),
    16: (712, 0, 46, 36), 17: (600, 36, 38, 34), 18: (638, 36, 38, 34), 19: (676, 36, 39, 34),
    20: (715, 36, 40, 34), 21: (831, 36, 39, 34), 22: (793, 36, 38, 34), 23: (755, 36, 38, 34),
    24: (627, 70, 102, 59), 25: (741, 70, 102, 59), 26: (715, 107, 40, 30),
    30: (1238, 0, 180, 39), 31: (1238, 39, 180, 39), 32: (1238, 78, 180, 39), 33: (1238, 117, 180, 39),
    34: (1238, 156, 180, 40), 35: (1238, 196, 180, 40), 36: (1238, 236, 180, 40),
    37: (1238, 276, 90, 42), 38: (1328, 276, 90, 42),
}
HIT = {
    16: (3, 3, 40, 30), 17: (3, 3, 32, 28), 18: (3, 3, 32, 28), 19: (3, 3, 33, 28), 20: (3, 3, 34, 28),
    21: (3, 3, 33, 28), 22: (3, 3, 32, 28), 23: (3, 3, 32, 28), 24: (4, 9, 94, 29), 25: (4, 9, 94, 29),
    26: (6, 6, 28, 18), 30: (102, 6, 72, 27), 31: (102, 6, 72, 27), 32: (102, 6, 72, 27),
    33: (102, 6, 72, 27), 34: (102, 6, 72, 28), 35: (102, 6, 72, 28), 36: (74, 6, 100, 28),
    37: (28, 6, 56, 30), 38: (28, 6, 56, 30),
}

# Name labels: parameter index -> (text, area in control coordinates, size,
# alignment). Controls that show their name by their value or sit under a
# group caption have none.
OPTION_AREA = (8, 0, 90, None)
PARAM_LABELS = {
    24: ("LEFT", (4, 40, 94, 16), 9, "centre"),
    25: ("RIGHT", (4, 40, 94, 16), 9, "centre"),
    30: ("Reset On Apply", OPTION_AREA, 11, "left"),
    31: ("Reset On Playback", OPTION_AREA, 11, "left"),
    32: ("Playback Only", OPTION_AREA, 11, "left"),
    33: ("UI Only", OPTION_AREA, 11, "left"),
    34: ("Ignore Silence", OPTION_AREA, 11, "left"),
    35: ("Offset", OPTION_AREA, 11, "left"),
    36: ("Units", (8, 0, 62, None), 11, "left"),
    37: ("\u2191", (0, 0, 28, None), 13, "centre"),
    38: ("\u2193", (0, 0, 28, None), 13, "centre"),
}


def translated(text, language):
    return text if language == "en" else T.get(text, {}).get(language)


def styled(light_dark, key="fill"):
    light, dark = light_dark
    if key == "fill":
        return {"default": {"fill": ["f", light]}, "dark": {"fill": ["f", dark]}}
    return {"default": {"stroke": [light, 1]}, "dark": {"stroke": [dark, 1]}}


def rounded_rect(x, y, w, h, r):
    """Points and verbs of a rounded rectangle (cubic corners)."""
    k = 0.5523 * r
    pts = [[x + r, y], [x + w - r, y], [x + w - r + k, y], [x + w, y + r - k], [x + w, y + r],
           [x + w, y + h - r], [x + w, y + h - r + k], [x + w - r + k, y + h], [x + w - r, y + h],
           [x + r, y + h], [x + r - k, y + h], [x, y + h - r + k], [x, y + h - r],
           [x, y + r], [x, y + r - k], [x + r - k, y], [x + r, y]]
    verbs = [0, 1, 4, 1, 4, 1, 4, 1, 4, 5]
    return [[round(a, 2), round(b, 2)] for a, b in pts], verbs


def shape(x, y, w, h, r, colours, tag, key="fill", inset=0.0):
    pts, verbs = rounded_rect(x + inset, y + inset, w - 2 * inset, h - 2 * inset, r)
    item = styled(colours, key)
    item.update({"sk_pts": pts, "sk_verbs": verbs, "bounds": [x, y, w, h], "tag": tag})
    return item


def soft_shadow(x, y, w, h, r):
    """A soft shadow under a panel, seen only around it."""
    pts, verbs = rounded_rect(x, y + 1, w, h, r)
    area = [x - 6, y - 6, w + 12, h + 14]
    return {"default": {"shadow": [4, 0.12, area, SHADOW]}, "dark": {"shadow": [4, 0.5, area, SHADOW]},
            "sk_pts": pts, "sk_verbs": verbs, "bounds": [x, y, w, h], "tag": "shadow"}


def panel(x, y, w, h, r=4):
    return [soft_shadow(x, y, w, h, r), shape(x, y, w, h, r, PANEL, "panel"),
            shape(x, y, w, h, r, PANEL_EDGE, "panel edge", "stroke", 0.5)]


def text_item(setter, text, language, size, area, align, colours, tag):
    """`text` set into `area` (x, y, width, height or None for the line's
    own height), shrunk to fit the width."""
    x, y, w, h = area
    width = setter.width(text, language, size)
    if width > w:
        size *= w / width
        width = w
    height = size * 1.25 if h is None else h
    baseline = y + (height + setter.ascent(size)) / 2
    left = x + (w - width) / 2 if align == "centre" else x
    pts, verbs, width = setter.path(text, language, size, left, baseline)
    item = styled(colours)
    item.update({"sk_pts": pts, "sk_verbs": verbs,
                 "bounds": [round(left, 2), round(baseline - setter.ascent(size), 2), round(width, 2),
                            round(setter.ascent(size), 2)],
                 "tag": text})
    return item


def by_language(make):
    """{language: items} for every language whose text is known."""
    result = {}
    for language in LANGUAGES:
        items = make(language)
        if items is not None:
            result[language] = items
    return result


def main_background():
    items = [shape(0, 0, 600, 372, 0, WASH, "background")]
    items += panel(2, 2, 86, 316)          # targets and meter type
    items += panel(92, 2, 354, 268)        # history and histogram
    items += panel(450, 2, 86, 268)        # trim meter
    items += panel(92, 274, 444, 44)       # loudness meters, reset, apply
    items += panel(2, 322, 534, 26)        # preset bar
    items.append(shape(434, 8, 1, 256, 0, PANEL_EDGE, "histogram rule"))
    items.append(shape(538, 0, 62, 350, 0, SIDEBAR, "sidebar"))
    items.append(shape(0, 350, 600, 22, 0, BANNER, "banner"))
    return items


# The advanced pages lie side by side at this pitch (pane width and gap).
PAGE_PITCH = 274
PAGE_COUNT = 3


def advanced_background():
    # Every page slides under the pane's fixed page selector and banner, so
    # the wash, the selector's panel and the banner lie under each page.
    items = [shape(600, 0, PAGE_COUNT * PAGE_PITCH - 4, 372, 0, WASH, "background")]
    items += panel(602, 2, 266, 66)        # channel switches
    items += panel(602, 72, 266, 244)      # trims, balance, goniometer
    items += panel(876, 2, 266, 314)       # summary page
    for i in range(30, 39):
        x, y, w, h = BOUNDS[i]
        items += panel(x + 2, y + 2, w - 4, h - 4)
    for page in range(PAGE_COUNT):
        x = 600 + page * PAGE_PITCH
        items += panel(x + 2, 320, 266, 28)  # page selector
        items.append(shape(x, 350, 270, 22, 0, BANNER, "banner"))
    return items


def group_labels(setter, language, captions):
    items = []
    for text, area, size, colours, *align in captions:
        t = translated(text, language)
        if t is None:
            return None
        items.append(text_item(setter, t, language, size, area, align[0] if align else "centre", colours, "caption"))
    return items


MAIN_CAPTIONS = [
    ("TARGET", (2, 4, 86, 14), 9, CAPTION),
    ("TRIM", (450, 4, 86, 14), 9, CAPTION),
    ("METER", (538, 80, 62, 14), 9, ON_THEME),
    ("LOUDNESS METER", (8, 350, 150, 22), 10, ON_THEME),
]
# The summary table's own names: its readouts and units are drawn by the
# display, its columns, rows and extra values are named here. The table lies
# at (874, 0) on the summary page: columns at 50, 112 and 174 (62 wide), rows
# from y 64, the extras' values from x 170 at y 242, 266 and 290.
SUMMARY_X = 874
SUMMARY_COLUMNS = [(text, (SUMMARY_X + x, 44, 62, 18), 9, CAPTION)
                   for text, x in (("Momentary", 50), ("Short Term", 112), ("Long Term", 174))]
SUMMARY_ROWS = [(text, (SUMMARY_X + 8, y, 42, h), 9, LABEL, "left")
                for text, y, h in (("LUFS", 64, 29), ("RMS", 93, 29), ("Peak", 122, 30), ("True Peak", 152, 30),
                                   ("Crest Factor", 182, 30))]
SUMMARY_EXTRAS = [(text, (SUMMARY_X + 8, y, 156, 24), 10, LABEL, "left")
                  for text, y in (("Max Momentary", 242), ("Max Short Term", 266), ("Loudness Range", 290))]

# Over the channel switches, left and right of the link between them; then
# the summary page's names.
ADVANCED_CAPTIONS = [
    ("LEFT", (602, 4, 108, 28), 10, CAPTION),
    ("RIGHT", (760, 4, 108, 28), 10, CAPTION),
] + SUMMARY_COLUMNS + SUMMARY_ROWS + SUMMARY_EXTRAS


def parameter_wells():
    wells = {}
    for index in range(PARAMETER_COUNT):
        items = []
        if index in HIT:
            x, y, w, h = HIT[index]
            items.append(shape(x, y, w, h, 3, WELL, "well"))
            items.append(shape(x, y, w, h, 3, WELL_EDGE, "well edge", "stroke", 0.5))
        wells[str(index)] = items
    wells[str(MASTER)] = master_ring()
    return wells


def parameter_labels(setter):
    labels = {}
    for index in range(PARAMETER_COUNT):
        if index not in PARAM_LABELS:
            labels[str(index)] = {language: [] for language in LANGUAGES}
            continue
        text, area, size, align = PARAM_LABELS[index]
        x, y, w, h = area
        if h is None:
            h = BOUNDS[index][3]

        def make(language, text=text, area=(x, y, w, h), size=size, align=align):
            # Signs (the glide arrows) read the same in every language.
            own = translated(text, language) or (None if text.isascii() else text)
            if own is None:
                return None
            return [text_item(setter, own, language, size, area, align, LABEL, "label")]
        labels[str(index)] = by_language(make)
    return labels


NAME_INSET = 3


def power_sign(cx, cy, r, stroke):
    """Points and verbs of the power sign as one filled outline: a ring open
    at the top around a bar from the centre up through the opening."""
    gap = math.radians(40)
    steps = 24
    outer, inner = r, r - stroke
    # Angles from the top, clockwise, leaving the opening around 0.
    angles = [gap + (2 * math.pi - 2 * gap) * i / steps for i in range(steps + 1)]

    def at(radius, a):
        return [round(cx + radius * math.sin(a), 2), round(cy - radius * math.cos(a), 2)]

    pts = [at(outer, a) for a in angles] + [at(inner, a) for a in reversed(angles)]
    verbs = [MOVE] + [LINE] * (len(pts) - 1) + [CLOSE]
    half = stroke / 2
    bar = [[cx - half, cy - r - half], [cx + half, cy - r - half], [cx + half, cy - 1], [cx - half, cy - 1]]
    pts += [[round(x, 2), round(y, 2)] for x, y in bar]
    verbs += [MOVE, LINE, LINE, LINE, CLOSE]
    return pts, verbs


def master_name(setter, text, language, colours):
    """The master switch's face for one state: the power sign over `text`,
    as one item."""
    x, y, w, h = MASTER_AREA
    cx = x + w / 2
    sign, sign_verbs = power_sign(cx, y + 17, 8, 2)
    word = text_item(setter, text, language, 8, (x + 6, y + 28, w - 12, 10), "centre", colours, "value")
    word["sk_pts"] = sign + word["sk_pts"]
    word["sk_verbs"] = sign_verbs + word["sk_verbs"]
    left, top, width, height = word["bounds"]
    word["bounds"] = [round(min(left, cx - 8), 2), y + 9, round(max(width, 16), 2), round(top + height - y - 9, 2)]
    return word


def master_ring():
    x, y, w, h = MASTER_AREA
    return [shape(x + 0.5, y + 0.5, w - 1, h - 1, (w - 1) / 2, MASTER_RING, "power ring", "stroke")]


def value_names(setter):
    names = {}
    for index, values in VALUE_NAMES.items():
        per_value = {}
        for v, english in enumerate(values):
            def make(language, v=v, english=english):
                if index in SWITCH_NAMES:
                    if language != "en":
                        return None
                    colours = FILLED_WHEN_ON.get(index, VALUE) if v == 1 else VALUE
                    text = SWITCH_NAMES[index]
                    # Clear of the well's edges by three units each side.
                    width = min(setter.width(text, language, 12), HIT[index][2] - 6)
                    return [text_item(setter, text, language, 12, (0, 0, width, 16), "left", colours, "value")]
                own = VALUE_TRANSLATIONS.get(index, {}).get(language)
                text = own[v] if own else translated(TRIGGER_NAMES.get(index, english), language)
                if text is None:
                    return None
                if index == MASTER:
                    return [master_name(setter, text.upper(), language, MASTER_ON if v == 1 else MASTER_OFF)]
                size = 12
                width = setter.width(text, language, size)
                colours = FILLED_WHEN_ON.get(index, VALUE) if v == 1 else VALUE
                if index in SIDEBAR_NAMES:
                    colours = ON_THEME
                    width = min(width, SIDEBAR_NAMES[index] or width)
                width = min(width, TRIGGER_WIDTH.get(index, width))
                if index in NAME_ABOVE_READOUT:
                    width = min(width, NAME_ABOVE_READOUT[index][0])
                # The name starts a little right of its origin: a menu draws
                # it just after the tick column.
                item = text_item(setter, text, language, size, (NAME_INSET, 0, width, 16), "left", colours, "value")
                if index in NAME_ABOVE_READOUT:
                    item["bounds"][3] = NAME_ABOVE_READOUT[index][1]
                return [item]
            per_value[str(v)] = by_language(make)
        names[str(index)] = per_value
    return names


def build(setter):
    return {
        "bg": main_background(),
        "bg-adv": advanced_background(),
        "clump-labels": by_language(lambda language: group_labels(setter, language, MAIN_CAPTIONS)),
        "clump-labels-adv": by_language(lambda language: group_labels(setter, language, ADVANCED_CAPTIONS)),
        "param-labels": parameter_labels(setter),
        "param-bgs": parameter_wells(),
        "param-string-translations": value_names(setter),
        "hud-controls": {},
        "flags": {"arm": []},
    }
