// Inside the library only: the Qt widget behind a CWindowWnd. It turns Qt's input
// into window messages for the window's HandleMessage and paints the control tree.
#pragma once
#include "platform/dui/UIWindow.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <map>

namespace DuiLib {

class CWindowHost : public QWidget {
public:
  CWindowHost(CWindowWnd* owner, QWidget* parent, Qt::WindowFlags flags);
  ~CWindowHost() override;

  CWindowWnd* owner;
  QEventLoop* modalLoop = nullptr;
  std::map<UINT, QTimer*> timers;
  bool created = false;
  bool destroyed = false;
  bool firstShowDone = false;

  // Sends a message to the owner as input would.
  LRESULT Deliver(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

QWidget* WidgetOf(CPaintManagerUI* pm);
// Virtual key code of a Qt key (0 when none).
UINT VirtualKeyOf(int qtKey);

}  // namespace DuiLib
