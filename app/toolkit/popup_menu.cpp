/*
 * Gives each popup item its own handler: AddItem keeps the action beside its handler, and
 * ShowPopupMenu runs the menu modally, finds the chosen action in that list and calls its handler.
 */
#include "app/toolkit/popup_menu.h"

#include <QCursor>

PopupMenu::PopupMenu(const QString& title, QWidget* parent) : QObject(parent), m_menu(new QMenu(title, parent))
{
}

QAction* PopupMenu::AddItem(const QString& text, std::function<void()> handler)
{
    QAction* action = m_menu->addAction(text);
    m_items.emplace_back(action, std::move(handler));
    return action;
}

void PopupMenu::AddSeparator()
{
    m_menu->addSeparator();
}

void PopupMenu::ShowPopupMenu()
{
    ShowPopupMenu(QCursor::pos() + QPoint(3, 3));
}

void PopupMenu::ShowPopupMenu(QPoint globalTopLeft)
{
    // exec() returns once the menu has closed, so the chosen handler runs outside it.
    QAction* chosen = m_menu->exec(globalTopLeft);
    // A dismissed menu returns a null action, which matches no item, so nothing runs.
    for (const auto& [action, handler] : m_items) {
        if (action == chosen) {
            handler();
            return;
        }
    }
}
