/*
 * Wraps list views, image lists and painting in small classes that talk to the system through
 * messages and GDI calls. The list methods that add or change rows and columns fill a descriptor
 * whose mask names the fields the control reads. They then send it synchronously. Column headings
 * go through the ANSI messages and cell texts through the UTF-16 ones, so the two kinds must not
 * be mixed.
 */
#include "framework/controls.h"

CImageList::~CImageList() {
  if (imageList_ != nullptr) ImageList_Destroy(imageList_);
}

BOOL CImageList::Create(HINSTANCE instance, UINT bitmapId, int width, int grow, COLORREF mask) {
  imageList_ = ImageList_LoadImageA(instance, MAKEINTRESOURCEA(bitmapId), width, grow, mask,
                                    IMAGE_BITMAP, 0);
  return imageList_ != nullptr;
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
  LVCOLUMNA descriptor{};
  descriptor.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  descriptor.fmt = format;
  descriptor.cx = width;
  descriptor.pszText = const_cast<char*>(heading);
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                                      reinterpret_cast<LPARAM>(&descriptor)));
}

BOOL CListCtrl::SetColumnText(int column, const char* heading, int format) {
  LVCOLUMNA descriptor{};
  descriptor.mask = LVCF_TEXT | LVCF_FMT;
  descriptor.fmt = format;
  descriptor.pszText = const_cast<char*>(heading);
  // The control ignores this size when a column is set; the whole zero-terminated heading is
  // taken.
  descriptor.cchTextMax = 10;
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(column),
                                       reinterpret_cast<LPARAM>(&descriptor)));
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width));
}

int CListCtrl::GetColumnWidth(int column) const {
  // Goes to the API directly because the SendMessage member is not const.
  return static_cast<int>(
      ::SendMessageA(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }

int CListCtrl::InsertItem(int item, const wchar_t* text, int image) {
  // iSubItem stays 0: a row is inserted by its first cell, and SetItemText fills the others.
  LVITEMW row{};
  row.mask = LVIF_TEXT | LVIF_IMAGE;
  row.iItem = item;
  row.pszText = const_cast<wchar_t*>(text);
  row.iImage = image;
  return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const wchar_t* text) {
  LVITEMW cell{};
  // Only the text is named, so the row's picture stays as it was.
  cell.mask = LVIF_TEXT;
  cell.iItem = item;
  cell.iSubItem = subItem;
  cell.pszText = const_cast<wchar_t*>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&cell)));
}

int CListCtrl::HitTest(POINT point) const {
  LVHITTESTINFO test{};
  test.pt = point;
  return static_cast<int>(::SendMessageA(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&test)));
}

void CListCtrl::SetImageList(const CImageList& images, int which) {
  SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which),
              reinterpret_cast<LPARAM>(images.GetSafeHandle()));
}

// Members are initialised in the order of their declaration: window_ and paint_ must stay before
// dc_, since BeginPaint uses both.
CPaintDC::CPaintDC(CWnd* window) : window_(window->m_hWnd), dc_(::BeginPaint(window_, &paint_)) {}

CPaintDC::~CPaintDC() { ::EndPaint(window_, &paint_); }

// Draws an empty string whose opaque background fills the rectangle, which needs no brush. The
// context keeps `color` as its background colour afterwards.
void CPaintDC::FillSolidRect(const RECT& rect, COLORREF color) {
  ::SetBkColor(dc_, color);
  ::ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}
