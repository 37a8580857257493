// The skinned-window library: include this one header.
//
// A windowed front end, on its GUI thread:
//   DuiLib::InitGuiThread(argc, argv);                       // Qt, queue pumping, dialog hooks
//   DuiLib::CPaintManagerUI::SetResourcePath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
//   MyHostDialog dlg;   // a CHostDialog: OnInitDialog creates the skinned window as its child
//   dlg.DoModal();      // the program's loop; nested ShowModal loops run inside it
// A skinned window derives from WindowImplBase: GetWindowClassName, GetSkinFile (below the
// resource path), InitWindow, Notify, CreateControl for tags of its own, HandleMessage for
// window messages (posted or sent from any thread with PostMessage/SendMessage on its HWND).
// Controls derive from CControlUI and the stock controls and hook DoInit, DoEvent,
// SetAttribute, SetPos, EstimateSize, the Paint* operations, GetClass and GetInterface;
// DoInit runs once, when the control first joins a window's tree. The base keeps the
// button state and the helpers around it (SetStateBits, TrackHot, RefreshStateBits,
// ForwardMouseIfDisabled). Edit controls built elsewhere use CNativeEdit for their native
// line edit; a control that owns a bitmap holds a COwnedBitmap (CRenderEngine::CreateBitmap,
// LoadOwnedBitmap). Tests drive windows through testing/UITestDriver.h.
#pragma once
#include "platform/dui/GuiApp.h"
#include "platform/dui/NativeEdit.h"
#include "platform/dui/UIContainer.h"
#include "platform/dui/UIControl.h"
#include "platform/dui/UIControls.h"
#include "platform/dui/UIDefs.h"
#include "platform/dui/UIDlgBuilder.h"
#include "platform/dui/UIEdit.h"
#include "platform/dui/UIList.h"
#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"
#include "platform/dui/UIWindow.h"
