// Toolbar layout bytes, read as the toolbars read them and laid out at two scales.
#include "FuzzSupport.h"
#include "ToolbarLayout.h"

// Feeds arbitrary bytes to the toolbar layout reader and lays out whatever entries it returns, for
// three positions and both nestings. The rectangles are discarded, so an input fails only by a
// crash, a sanitizer report or the CPU budget's trap.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CpuBudget budget(kInputCpuSeconds);
    using namespace ToolbarLayout;
    const QString path = WriteInput(QStringLiteral("ToolBars.xml"), data, size);
    if (path.isEmpty())
        return 0;
    const QRect area(0, 0, 3840, 2160);
    for (int position = 0; position < 3; ++position) {
        for (Nesting nesting : {Nesting::Direct, Nesting::InWindows}) {
            const auto entries = ReadSection(path, QStringLiteral("ToolBars"), position, nesting);
            // A section that gives no entries ends the input here, so ReadWindows runs only after
            // all six reads (three positions, two nestings) succeeded.
            if (!entries)
                return 0;
            for (const Entry &e : *entries) {
                for (double s : {1.0, 3.75}) {
                    WheelRect(area, s, e);
                    BottomBarRect(area, s, e, 10);
                    PlainRect(area, s, e);
                    PopupRect(area, s, e);
                    AreaPopupRect(area, s, e);
                    PaletteRect(area, s, e, 60);
                }
            }
            FilterBottomBar(*entries, 2, false);
        }
    }
    ReadWindows(path);
    return 0;
}
