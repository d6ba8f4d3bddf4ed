#include "modules/ModuleMakers.h"
#include "platform/forms/Forms.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.SetTitle("Sablewire");
    RegisterModuleMakers();
    TForm* main = app.CreateForm<TForm>();
    main->SetCaption("Sablewire");
    main->SetBounds(0, 0, 800, 600);
    return app.Run();
}
