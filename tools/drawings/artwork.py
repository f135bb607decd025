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
# The slider scales: their numbers and marks, and the track they run along.
SCALE = (0xFF7D7487, 0xFF9E95A6)

# Text sizes, in layout pixels (px at 100 %). Nothing in the window is set
# smaller than MIN_TEXT_SIZE: a text too wide for its place is set smaller
# down to that size, then narrower down to NARROWEST of its width. A text
# that still does not fit is an error of these sources: it needs a shorter
# form or a second line.
MIN_TEXT_SIZE = 8.0
NARROWEST = 0.85
# Baseline to baseline, in font sizes.
LINE_PITCH = 1.2

# Texts and their translations. Words without an entry for a language are
# drawn in English by the reader's fallback. The terms follow each language's
# broadcast loudness usage (loudness, sonoridad; LUFS, LU and dBTP stay as
# they are everywhere). A line break in a text ("\n") is where a narrow place
# sets it in two lines.
T = {
    "TARGET": {"es": "OBJETIVO", "pt": "ALVO", "fr": "CIBLE", "it": "OBIETTIVO", "ko": "목표",
               "ja": "ターゲット", "zh-Hans": "目标", "zh-Hant": "目標"},
    "TRIM": {"es": "AJUSTE", "pt": "AJUSTE", "fr": "GAIN", "it": "GUADAGNO", "ko": "트림", "ja": "トリム",
             "zh-Hans": "增益", "zh-Hant": "增益"},
    "METER": {"es": "MEDIDOR", "pt": "MEDIDOR", "fr": "MESURE", "it": "MISURA", "ko": "미터", "ja": "メーター",
              "zh-Hans": "表头", "zh-Hant": "表頭"},
    "LOUDNESS METER": {"es": "MEDIDOR DE SONORIDAD", "pt": "MEDIDOR DE LOUDNESS", "fr": "MESURE DE LOUDNESS",
                       "it": "MISURATORE DI LOUDNESS", "ko": "라우드니스 미터", "ja": "ラウドネスメーター",
                       "zh-Hans": "响度表", "zh-Hant": "響度表"},
    "LEFT": {"es": "IZQUIERDA", "pt": "ESQUERDA", "fr": "GAUCHE", "it": "SINISTRA", "ko": "왼쪽", "ja": "左",
             "zh-Hans": "左", "zh-Hant": "左"},
    "RIGHT": {"es": "DERECHA", "pt": "DIREITA", "fr": "DROITE", "it": "DESTRA", "ko": "오른쪽", "ja": "右",
              "zh-Hans": "右", "zh-Hant": "右"},
    # The reset button is narrow: each language's shortest word for clearing
    # the meters (French studios write RAZ, remise à zéro).
    "RESET": {"es": "BORRAR", "pt": "ZERAR", "fr": "RAZ", "it": "AZZERA", "ko": "리셋", "ja": "クリア",
              "zh-Hans": "重置", "zh-Hant": "重設"},
    "APPLY": {"es": "APLICAR", "pt": "APLICAR", "fr": "APPLIQUER", "it": "APPLICA", "ko": "적용", "ja": "適用",
              "zh-Hans": "应用", "zh-Hant": "套用"},
    # The channel switches. Polarity (Ø), solo (S) and mute (M) keep their
    # letters in every language, as consoles and DAWs keep them.
    "LINK": {"es": "ENLACE", "pt": "LINK", "fr": "LIEN", "it": "LINK", "ko": "링크", "ja": "リンク",
             "zh-Hans": "联动", "zh-Hant": "連動"},
    "MONO": {"es": "MONO", "pt": "MONO", "fr": "MONO", "it": "MONO", "ko": "모노", "ja": "モノ",
             "zh-Hans": "单声道", "zh-Hant": "單聲道"},
    # The balance's measurement window: short and long term, abbreviated.
    "ST": {"es": "CP", "pt": "CP", "fr": "CT", "it": "BT", "ko": "단기", "ja": "短期", "zh-Hans": "短期",
           "zh-Hant": "短期"},
    "LT": {"es": "LP", "pt": "LP", "fr": "LT", "it": "LT", "ko": "장기", "ja": "長期", "zh-Hans": "长期",
           "zh-Hant": "長期"},
    # The history's time direction: left to right, right to left.
    "LTR": {"es": "I\u2192D", "pt": "E\u2192D", "fr": "G\u2192D", "it": "S\u2192D", "ko": "좌\u2192우",
            "ja": "左\u2192右", "zh-Hans": "左\u2192右", "zh-Hant": "左\u2192右"},
    "RTL": {"es": "D\u2192I", "pt": "D\u2192E", "fr": "D\u2192G", "it": "D\u2192S", "ko": "우\u2192좌",
            "ja": "右\u2192左", "zh-Hans": "右\u2192左", "zh-Hant": "右\u2192左"},
    # The options page: its three groups and their rows.
    "RESET METERS": {"es": "BORRAR MEDIDAS", "pt": "ZERAR MEDIDAS", "fr": "REMISE À ZÉRO",
                     "it": "AZZERAMENTO MISURE", "ko": "미터 리셋", "ja": "メーター\nリセット",
                     "zh-Hans": "表头重置", "zh-Hant": "表頭重設"},
    "LOUDNESS METERING": {"es": "MEDICIÓN DE SONORIDAD", "pt": "MEDIÇÃO DE LOUDNESS", "fr": "MESURE DE LOUDNESS",
                          "it": "MISURA DI LOUDNESS", "ko": "라우드니스 측정", "ja": "ラウドネス\n測定",
                          "zh-Hans": "响度测量", "zh-Hant": "響度測量"},
    "TRIM GLIDE": {"es": "TRANSICIÓN DEL AJUSTE", "pt": "TRANSIÇÃO DO AJUSTE", "fr": "RAMPE DE GAIN",
                   "it": "RAMPA DEL GUADAGNO", "ko": "트림 글라이드", "ja": "トリム\nグライド",
                   "zh-Hans": "增益渐变", "zh-Hant": "增益漸變"},
    "On Apply": {"es": "Al aplicar", "pt": "Ao aplicar", "fr": "À l'application", "it": "All'applicazione",
                 "ko": "적용 시", "ja": "適用時", "zh-Hans": "应用时", "zh-Hant": "套用時"},
    "On Playback": {"es": "Al reproducir", "pt": "Ao reproduzir", "fr": "À la lecture", "it": "In riproduzione",
                    "ko": "재생 시", "ja": "再生時", "zh-Hans": "播放时", "zh-Hant": "播放時"},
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
    "Up": {"es": "Subida", "pt": "Subida", "fr": "Hausse", "it": "Salita", "ko": "상승", "ja": "上昇",
           "zh-Hans": "上升", "zh-Hant": "上升"},
    "Down": {"es": "Bajada", "pt": "Queda", "fr": "Baisse", "it": "Discesa", "ko": "하강", "ja": "下降",
             "zh-Hans": "下降", "zh-Hant": "下降"},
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
                     "it": "Fattore di Cresta", "ko": "크레스트 팩터", "ja": "クレスト\nファクター",
                     "zh-Hans": "峰值因数", "zh-Hant": "峰值因數"},
    "Options": {"es": "Opciones", "pt": "Opções", "fr": "Options", "it": "Opzioni", "ko": "옵션", "ja": "オプション",
                "zh-Hans": "选项", "zh-Hant": "選項"},
}

# The master switch names the state of the plug-in's power: the words of a
# power switch, not a yes and a no.
POWER = {
    "ON": {"es": "ENC.", "pt": "LIGA", "fr": "MARCHE", "it": "ACCESO", "ko": "켬", "ja": "オン", "zh-Hans": "开",
           "zh-Hant": "開"},
    "OFF": {"es": "APAG.", "pt": "DESLIGA", "fr": "ARRÊT", "it": "SPENTO", "ko": "끔", "ja": "オフ",
            "zh-Hans": "关", "zh-Hant": "關"},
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
# fill tells on from off.
SWITCH_NAMES = {16: "LINK", 17: "\u00d8", 18: "S", 19: "M", 20: "MONO", 21: "\u00d8", 22: "S", 23: "M"}

# The momentary buttons name their action in both states (the press shows in
# the frame's fill). Under the main panel's Apply button the loudness delta
# reads out, so that button carries no label of its own.
TRIGGER_NAMES = {11: "RESET", 12: "APPLY", 13: "APPLY", 14: "APPLY", 27: "APPLY", 28: "APPLY"}

# The widest each control's value names may be: their frame or cell less a
# little air on each side, less the arrows of the selectors that draw them
# inside. The names are centred in the control's value area.
NAME_WIDTH = {
    5: 62,                                   # meter type: 86 wide, arrows inside
    8: 22,                                   # time direction: 24 wide
    10: 56,                                  # measurement window: clear of the readout's swatch
    11: 28,                                  # reset: 32 wide
    12: 96, 13: 96, 14: 96, 27: 108, 28: 108,
    15: 54,                                  # meter mode: 56 wide, arrows beside the readout below
    16: 34, 17: 26, 18: 26, 19: 27, 20: 28, 21: 27, 22: 26, 23: 26,
    26: 22,                                  # balance window: 28 wide
    30: 66, 31: 66, 32: 66, 33: 66, 34: 66,
    36: 76,                                  # units: 100 wide, arrows inside
    39: 73,                                  # page selector segments: 79 wide
}

# Names that sit in the top part of their value area, above what the display
# draws in it: the distance of the name's top below the area's top, and the
# area's height. The control centres a name's stored bounds in its area, so
# the bounds reach down as far below the area's centre as the name's top
# lies above it. The measurement window's cells carry the loudness readouts,
# the meter mode's area the sidebar's readout.
NAME_ON_TOP = {10: (5, 40), 15: (2, 56)}

# Switches whose frame fills with their colour when the value is 1 (the
# two-value switches of frame style 4), with the colours of that value's name.
FILLED_WHEN_ON = {8: ON_FILL_SOFT, **{i: ON_FILL_SOFT for i in range(16, 24)},
                  **{i: ON_FILL_DEEP for i in range(30, 35)}}

# Choices shown on the sidebar's fill (the meter mode) take its text colour.
SIDEBAR_NAMES = {15}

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
                "Rango de Sonoridad"],
         "fr": ["Crête Maximale", "Crête Réelle Maximale", "Maximum Momentané", "Maximum Court Terme",
                "Plage de Loudness"],
         "it": ["Picco Massimo", "Vero Picco Massimo", "Massimo Momentaneo", "Massimo Breve Termine",
                "Intervallo di Loudness"],
         "ja": ["ピーク 最大値", "トゥルーピーク 最大値", "瞬間的 最大値", "短期的 最大値", "ラウドネス レンジ"],
         "ko": ["최대 피크", "최대 트루피크", "순간 최대치", "단기 최대치", "음량 범위"],
         "pt": ["Pico Máximo", "Pico Verdadeiro Máximo", "Momentâneo Máximo", "Curto Prazo Máximo",
                "Variação de Loudness"],
         "zh-Hans": ["最大 峰值", "最大 真实峰值", "最大 瞬间", "最大 短期", "响度 范围"],
         "zh-Hant": ["最大 峰值", "最大 真實峰值", "最大 瞬間", "最大 短期", "響度 範圍"]},
}

# The sidebar names the meter mode in two short lines above its readout.
METER_MODE_NAMES = {
    "en": ["Max\nPeak", "Max\nTrue Peak", "Max\nMomentary", "Max\nShort Term", "Loudness\nRange"],
    "es": ["Pico\nMáx.", "Pico Verdadero\nMáx.", "Momentáneo\nMáx.", "Corto Plazo\nMáx.", "Rango de\nSonoridad"],
    "pt": ["Pico\nMáx.", "Pico Verdadeiro\nMáx.", "Momentâneo\nMáx.", "Curto Prazo\nMáx.", "Variação de\nLoudness"],
    "fr": ["Crête\nMax.", "Crête Réelle\nMax.", "Momentané\nMax.", "Court Terme\nMax.", "Plage de\nLoudness"],
    "it": ["Picco\nMax", "Vero Picco\nMax", "Momentaneo\nMax", "Breve Termine\nMax", "Intervallo di\nLoudness"],
    "ko": ["최대\n피크", "최대\n트루피크", "순간\n최대치", "단기\n최대치", "음량\n범위"],
    "ja": ["ピーク\n最大値", "トゥルーピーク\n最大値", "瞬間的\n最大値", "短期的\n最大値", "ラウドネス\nレンジ"],
    "zh-Hans": ["最大\n峰值", "最大\n真实峰值", "最大\n瞬间", "最大\n短期", "响度\n范围"],
    "zh-Hant": ["最大\n峰值", "最大\n真實峰值", "最大\n瞬間", "最大\n短期", "響度\n範圍"],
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
# group caption have none. The options page's rows sit beside their group's
# caption, so they name only what is their own; the glide times name their
# direction under its arrow.
OPTION_AREA = (8, 0, 90, None)
PARAM_LABELS = {
    24: ("LEFT", (4, 40, 94, 16), 9, "centre"),
    25: ("RIGHT", (4, 40, 94, 16), 9, "centre"),
    30: ("On Apply", OPTION_AREA, 11, "left"),
    31: ("On Playback", OPTION_AREA, 11, "left"),
    32: ("Playback Only", OPTION_AREA, 11, "left"),
    33: ("UI Only", OPTION_AREA, 11, "left"),
    34: ("Ignore Silence", OPTION_AREA, 11, "left"),
    35: ("Offset", OPTION_AREA, 11, "left"),
    36: ("Units", (8, 0, 62, None), 11, "left"),
    37: ("Up", (1, 0, 26.5, None), 10, "centre"),
    38: ("Down", (1, 0, 26.5, None), 10, "centre"),
}
# Signs set over a label's word, the same in every language.
LABEL_SIGNS = {37: "\u2191", 38: "\u2193"}

# The sliders' own scales, drawn behind them (parameter index -> the values
# of its label zones and where they lie along the slider, in its own
# coordinates). The numbers stand left of the thumb's path, their marks
# beside the track; the trim's track is the input level meter's channel, left
# open so the meter's bar shows through. The numbers end a pixel short of the
# focus ring around a thumb beside them (two units out from the thumb), and
# begin a unit clear of the panel's edge.
TARGET_SCALE = [(0, 18), (-12, 77), (-24, 136), (-36, 195), (-48, 254)]
TRIM_SCALE = [(24, 18), (12, 56.019), (0, 94.038), (-12, 132.057), (-24, 170.076), (-96, 246)]
SLIDER_SCALES = {1: TARGET_SCALE, 2: TARGET_SCALE, 3: TARGET_SCALE, 4: TARGET_SCALE, 9: TRIM_SCALE}
METER_CHANNEL = {9}
TRACK_CENTRE = 45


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


def fitting(setter, lines, language, size, width, what):
    """The size and squeeze at which the widest of `lines` fits `width`:
    `size` when it fits, else smaller down to MIN_TEXT_SIZE, then narrower
    down to NARROWEST."""
    widest = max(setter.width(line, language, size) for line in lines)
    if widest <= width:
        return size, 1.0
    smaller = size * width / widest
    if smaller >= MIN_TEXT_SIZE:
        return smaller, 1.0
    squeeze = smaller / MIN_TEXT_SIZE
    if squeeze < NARROWEST:
        raise ValueError("%r (%s) does not fit %.1f px at %.0f px: give it a shorter form or another line"
                         % (what, language, width, MIN_TEXT_SIZE))
    return MIN_TEXT_SIZE, squeeze


def wrapped(setter, text, language, size, width):
    """`text` broken at spaces into lines that fit `width` at `size`, each
    line as full as it can be."""
    lines = []
    for word in text.split(" "):
        if lines and setter.width(lines[-1] + " " + word, language, size) <= width:
            lines[-1] += " " + word
        else:
            lines.append(word)
    return lines


def text_item(setter, text, language, size, area, align, colours, tag, wrap=False):
    """`text` set into `area` (x, y, width, height or None for the line's own
    height): its lines ("\n") one under another, the block centred in the
    height, each line aligned left, centred or right in the width. With
    `wrap`, a line that would have to be set much smaller to fit is broken
    at its spaces instead. The item keeps the size it was set at under
    "text-size"."""
    x, y, w, h = area
    lines = text.split("\n")
    if wrap and len(lines) == 1 and setter.width(text, language, size) * 0.9 > w:
        lines = wrapped(setter, text, language, size, w)
    size, squeeze = fitting(setter, lines, language, size, w, text)
    ascent = setter.ascent(size)
    block = ascent + (len(lines) - 1) * LINE_PITCH * size
    height = size * 1.25 if h is None else h
    top = y + (height - block) / 2
    pts, verbs, left, right = [], [], x + w, x
    for n, line in enumerate(lines):
        width = setter.width(line, language, size) * squeeze
        start = {"left": x, "centre": x + (w - width) / 2, "right": x + w - width}[align]
        line_pts, line_verbs, width = setter.path(line, language, size, start, top + ascent + n * LINE_PITCH * size,
                                                  squeeze)
        pts += line_pts
        verbs += line_verbs
        left, right = min(left, start), max(right, start + width)
    item = styled(colours)
    item.update({"sk_pts": pts, "sk_verbs": verbs,
                 "bounds": [round(left, 2), round(top, 2), round(right - left, 2), round(block, 2)],
                 "text-size": round(size, 2), "tag": text})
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

# The options page's groups: their caption and the rows they span (page y
# from, to). The captions stand in the page's left column, beside the rows.
OPTIONS_X = 600 + 2 * PAGE_PITCH
OPTION_GROUPS = [("RESET METERS", 0, 78), ("LOUDNESS METERING", 78, 276), ("TRIM GLIDE", 276, 318)]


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
    for _, top, bottom in OPTION_GROUPS:
        items += panel(OPTIONS_X + 2, top + 2, 86, bottom - top - 4)
    for page in range(PAGE_COUNT):
        x = 600 + page * PAGE_PITCH
        items += panel(x + 2, 320, 266, 28)  # page selector
        items.append(shape(x, 350, 270, 22, 0, BANNER, "banner"))
    return items


def group_labels(setter, language, captions):
    items = []
    for text, area, size, colours, *how in captions:
        t = translated(text, language)
        if t is None:
            return None
        align = how[0] if how else "centre"
        items.append(text_item(setter, t, language, size, area, align, colours, "caption", wrap=len(how) > 1))
    return items


# The targets' and the trim's captions stand under their sliders, where no
# thumb, nor the focus ring around it, reaches: the trim's at the foot of its
# panel, the targets' over the meter type that chooses among them.
MAIN_CAPTIONS = [
    ("TARGET", (2, 274, 86, 12), 9, CAPTION),
    ("TRIM", (450, 258.5, 86, 12), 9, CAPTION),
    ("METER", (538, 80, 62, 14), 9, ON_THEME),
    ("LOUDNESS METER", (8, 350, 150, 22), 10, ON_THEME),
]
# The summary table's own names: its readouts and units are drawn by the
# display, its columns, rows and extra values are named here. The table lies
# at (874, 0) on the summary page: columns at 50, 112 and 174 (62 wide), rows
# from y 64, the extras' values from x 170 at y 242, 266 and 290. A row name
# too long for its 42 units takes two lines.
SUMMARY_X = 874
SUMMARY_COLUMNS = [(text, (SUMMARY_X + x, 44, 62, 18), 9, CAPTION)
                   for text, x in (("Momentary", 50), ("Short Term", 112), ("Long Term", 174))]
SUMMARY_ROWS = [(text, (SUMMARY_X + 8, y, 42, h), 9, LABEL, "left", "wrap")
                for text, y, h in (("LUFS", 64, 29), ("RMS", 93, 29), ("Peak", 122, 30), ("True Peak", 152, 30),
                                   ("Crest Factor", 182, 30))]
SUMMARY_EXTRAS = [(text, (SUMMARY_X + 8, y, 156, 24), 10, LABEL, "left")
                  for text, y in (("Max Momentary", 242), ("Max Short Term", 266), ("Loudness Range", 290))]
OPTION_CAPTIONS = [(text, (OPTIONS_X + 6, top + 2, 78, bottom - top - 4), 10, CAPTION, "centre", "wrap")
                   for text, top, bottom in OPTION_GROUPS]

# Over the channel switches, left and right of the link between them; then
# the summary and options pages' names.
ADVANCED_CAPTIONS = [
    ("LEFT", (602, 4, 108, 28), 10, CAPTION),
    ("RIGHT", (760, 4, 108, 28), 10, CAPTION),
] + SUMMARY_COLUMNS + SUMMARY_ROWS + SUMMARY_EXTRAS + OPTION_CAPTIONS


def signed(value):
    """A scale number: minus and plus signs of the width of a figure."""
    return "0" if value == 0 else ("+%d" % value if value > 0 else "\u2212%d" % -value)


def slider_scale(setter, index):
    """A slider's track and its scale: a number and a mark each side of the
    track for every label zone."""
    x = TRACK_CENTRE
    marks = SLIDER_SCALES[index]
    top, bottom = marks[0][1], marks[-1][1]
    if index in METER_CHANNEL:
        items = [shape(x - 5, top, 10, bottom - top, 3, SCALE, "meter channel", "stroke", 0.5)]
        reach = 7
    else:
        items = [shape(x - 2, top, 4, bottom - top, 2, WELL, "track"),
                 shape(x - 2, top, 4, bottom - top, 2, WELL_EDGE, "track edge", "stroke", 0.5)]
        reach = 4
    for value, y in marks:
        for side in (-1, 1):
            items.append(shape(x + side * (reach + 2) - 2, y - 0.5, 4, 1, 0, SCALE, "mark"))
        items.append(text_item(setter, signed(value), "en", 9, (2.5, y - 6, 14, 12), "right", SCALE, "scale"))
    return items


def parameter_wells(setter):
    wells = {}
    for index in range(PARAMETER_COUNT):
        items = []
        if index in HIT:
            x, y, w, h = HIT[index]
            items.append(shape(x, y, w, h, 3, WELL, "well"))
            items.append(shape(x, y, w, h, 3, WELL_EDGE, "well edge", "stroke", 0.5))
        if index in SLIDER_SCALES:
            items += slider_scale(setter, index)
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

        def make(language, index=index, text=text, area=(x, y, w, h), size=size, align=align):
            own = translated(text, language)
            if own is None:
                return None
            if index in LABEL_SIGNS:
                own = LABEL_SIGNS[index] + "\n" + own
            return [text_item(setter, own, language, size, area, align, LABEL, "label", wrap=True)]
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


def name_text(index, v, english, language):
    """The drawn name of value `v` of parameter `index` in `language`, or
    None to leave it to the English drawing."""
    if index in SWITCH_NAMES:
        return translated(SWITCH_NAMES[index], language)
    if index == MASTER:
        return translated(english.upper(), language) if language == "en" else POWER[english.upper()].get(language)
    if index == 15:
        return METER_MODE_NAMES[language][v]
    own = VALUE_TRANSLATIONS.get(index, {}).get(language)
    return own[v] if own else translated(TRIGGER_NAMES.get(index, english), language)


def on_top(item, index):
    """Stores bounds that place the name at the top of its value area."""
    below, height = NAME_ON_TOP[index]
    item["bounds"][3] = height - 2 * below


def value_names(setter):
    names = {}
    for index, values in VALUE_NAMES.items():
        per_value = {}
        for v, english in enumerate(values):
            def make(language, v=v, english=english):
                text = name_text(index, v, english, language)
                if text is None:
                    return None
                colours = FILLED_WHEN_ON.get(index, VALUE) if v == 1 else VALUE
                if index == MASTER:
                    return [master_name(setter, text, language, MASTER_ON if v == 1 else MASTER_OFF)]
                if index in SIDEBAR_NAMES:
                    colours = ON_THEME
                # Two-line names are set smaller, to fit where one line would.
                size = 9 if "\n" in text else 12
                width = min(max(setter.width(line, language, size) for line in text.split("\n")), NAME_WIDTH[index])
                # The name starts a little right of its origin: a menu draws
                # it just after the tick column.
                item = text_item(setter, text, language, size, (NAME_INSET, 0, width, 16), "centre", colours, "value")
                if index in NAME_ON_TOP:
                    on_top(item, index)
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
        "param-bgs": parameter_wells(setter),
        "param-string-translations": value_names(setter),
        "hud-controls": {},
        "flags": {"arm": []},
    }
