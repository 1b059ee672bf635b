// Rectangle, point and size with the few helpers the windows need.
#pragma once
#include <windows.h>

struct CPoint : POINT {
    CPoint() {
        x = 0;
        y = 0;
    }
    CPoint(int px, int py) {
        x = px;
        y = py;
    }
    CPoint(POINT p) {
        x = p.x;
        y = p.y;
    }
    // From the packed x/y of a mouse message's lParam (signed words).
    explicit CPoint(LPARAM packed) {
        // The casts to short keep negative coordinates, which occur left of or above the primary
        // monitor: a low word of 0xFFFF gives x = -1 rather than 65535.
        x = (short)LOWORD(packed);
        y = (short)HIWORD(packed);
    }
    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
};

struct CSize : SIZE {
    CSize() {
        cx = 0;
        cy = 0;
    }
    CSize(int w, int h) {
        cx = w;
        cy = h;
    }
    CSize(SIZE s) {
        cx = s.cx;
        cy = s.cy;
    }
};

struct CRect : RECT {
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& r) {
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
    }
    CRect(POINT p, SIZE s) {
        left = p.x;
        top = p.y;
        // Right and bottom are exclusive edges, so a 10 by 5 size at (2,3) gives right 12 and
        // bottom 8.
        right = p.x + s.cx;
        bottom = p.y + s.cy;
    }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates: left 1 and right 4 give x 2, so with an odd width the centre
    // sits to the left.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // A rectangle counts as empty when its width or height is zero or negative, not only when all
    // fields are zero.
    bool IsRectEmpty() const { return !!::IsRectEmpty(this); }
    // Points on the right or bottom edge count as outside.
    bool PtInRect(POINT p) const { return !!::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    // Moves each side inward, so the width shrinks by 2*dx.
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    // When a and b do not overlap, this becomes empty and false is returned.
    bool IntersectRect(const RECT& a, const RECT& b) { return !!::IntersectRect(this, &a, &b); }
    bool operator==(const RECT& r) const { return !!::EqualRect(this, &r); }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    // Lets a CRect be passed straight to API calls that take a RECT pointer.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};
