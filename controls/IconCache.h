// Icons that a control draws on every paint, loaded from the resources the
// first time each is drawn and released with the control.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <utility>

#include "GdiObjects.h"
#include "Module.h"

class CIconCache {
public:
    // The bitmap resource of that id in the current resources, or null when
    // there is none (then it is looked for again the next time).
    CBitmap* Get(UINT resourceId) {
        // Keyed by the resources too, so that a switch of them is followed.
        auto& icon = m_icons[{GetResourceHandle(), resourceId}];
        if (!icon) {
            ++LoadCount();
            icon.reset(new CBitmap);
            if (!icon->LoadBitmap(resourceId)) icon.reset();
        }
        return icon.get();
    }

    // Resource loads made by all caches of this module so far.
    static int& LoadCount() {
        static int loads = 0;
        return loads;
    }

private:
    std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<CBitmap>> m_icons;
};
