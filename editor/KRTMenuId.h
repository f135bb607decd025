#pragma once

/**
 * Item ids of the editor's pop-up menus. An id carries an action number a
 * and a value v >= 0 as the Cantor pair (a + v)(a + v + 1) / 2 + v, so one
 * result handler serves every menu; an item without a value has the
 * triangular id a(a + 1) / 2, and id 0 means the menu was dismissed.
 * Pure functions; any thread.
 */
class KRTMenuId
{
public:
    /** The action numbers. */
    enum Action : int
    {
        None = 0,
        CopyURL = 1,
        PasteURL = 2,
        FactoryReset = 3,
        ReloadPreset = 4,
        CreatePreset = 5,
        UpdatePreset = 6,
        ResetValue = 7,
        ShowInManual = 8,
        AlwaysOpenAdvPane = 10,
        DoubleClickKeyEntry = 11,
        Metering = 12,
        Scrolling = 13,
        Tooltips = 14,
        Granularity = 15,
        HoverMarkers = 16,
        UIScale80 = 17,
        UIScale100 = 18,
        UIScale120 = 19,
        UIScale140 = 20,
        UIScale200 = 21,
        Language = 22,
        Lock = 23,
        DarkMode = 24,
        DiagnosticsRow = 25,
        Manual = 26,
        GPUAcceleration = 27,
        LastAction = GPUAcceleration,
    };

    /** A decoded id. */
    struct Decoded
    {
        int action = None; ///< None for an id outside the actions
        int value = 0;
    };

    /** The id of `action` with `value` (both >= 0, small enough that the id
        fits an int: a + v below 65535). */
    static constexpr int encode (int action, int value) noexcept
    {
        const long long n = (long long) action + value;
        return (int) (n * (n + 1) / 2 + value);
    }

    /** The action and value of `id`; action None for 0, negative ids, ids
        whose action is not between 1 and LastAction, and ids too large to
        come from encode. */
    static Decoded decode (int id) noexcept;
};
