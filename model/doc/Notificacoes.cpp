/*
 * Each command finds its target at the moment it goes out, and is dropped when there is neither a
 * main frame nor an application.
 */
#include "Notificacoes.h"

#include "framework/Application.h"
#include "framework/MainFrame.h"

namespace modeldoc {

namespace {

fw::CommandTarget* janelaPrincipal()
{
    fw::Application* app = fw::Application::instance();
    if (!app)
        return nullptr;
    if (fw::MainFrame* main = app->mainFrame())
        return main;
    return app;
}

}  // namespace

void enviarJanelaPrincipal(std::initializer_list<int> ids)
{
    // Looked up again for each id, since a command sent now may change the main frame.
    for (const int id : ids)
        if (fw::CommandTarget* target = janelaPrincipal())
            fw::sendCommand(target, id);
}

void postarJanelaPrincipal(int id)
{
    if (fw::CommandTarget* target = janelaPrincipal())
        fw::postCommand(target, id);
}

}  // namespace modeldoc
