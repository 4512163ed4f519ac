#pragma once

#include <windows.h>

#include <commctrl.h>

#include "framework/wnd.h"

class CButton : public CWnd {};

// Owns its image list: destroyed with the object.
class CImageList {
 public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  ~CImageList();

  // A strip of pictures `width` pixels wide each, as tall as the bitmap.
  BOOL Create(HINSTANCE instance, UINT bitmapId, int width, int grow, COLORREF mask);
  HIMAGELIST GetSafeHandle() const { return imageList_; }

 private:
  HIMAGELIST imageList_ = nullptr;
};

class CListCtrl : public CWnd {
 public:
  int InsertColumn(int column, const char* heading, int format, int width);
  // Relabels a column; its alignment goes along unchanged, since some list
  // views reset a column to left-aligned when a change names only the text.
  BOOL SetColumnText(int column, const char* heading, int format);
  BOOL SetColumnWidth(int column, int width);
  // 0 for a column the list does not have.
  int GetColumnWidth(int column) const;
  BOOL DeleteAllItems();
  // The rows hold the system's names: UTF-16, in full.
  int InsertItem(int item, const wchar_t* text, int image);
  BOOL SetItemText(int item, int subItem, const wchar_t* text);
  // The item under a point of the list's client area, or -1.
  int HitTest(POINT point) const;
  void SetImageList(const CImageList& images, int which);
};

// The paint context of one WM_PAINT: BeginPaint now, EndPaint when destroyed.
class CPaintDC {
 public:
  explicit CPaintDC(CWnd* window);
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;
  ~CPaintDC();

  HDC GetSafeHdc() const { return dc_; }
  void FillSolidRect(const RECT& rect, COLORREF color);

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};
