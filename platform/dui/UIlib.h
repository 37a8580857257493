// The skinned-window library: include this one header.
#pragma once
#include "platform/dui/GuiApp.h"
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
