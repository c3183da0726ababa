#pragma once
// Pop-up menus in the kit's look, and the standard edit menu of text fields with its entries in
// the interface language. GUI thread only.

#include "ui/ui_theme_tokens.h"

#include <QPoint>

class QMenu;
class QWidget;

namespace velqa {

QString menu_style_sheet(const UIThemeTokens& tokens);
void style_menu(QMenu* menu, const UIThemeTokens& tokens);
void translate_text_edit_menu(QMenu* menu);
// The widget's standard edit menu (empty for other widgets), translated, styled and run.
void show_text_context_menu(QWidget* widget, const QPoint& global_pos);
void install_text_context_menu(QWidget* widget);
// The menu show_text_context_menu runs, built and dressed but not shown (the caller owns it).
QMenu* build_text_context_menu(QWidget* widget);

} // namespace velqa
