#include "Program.h"

#include "App.h"

namespace Velt::Desktop {

void Program::Main(std::vector<std::string> const& /*args*/) {
    Windows::UI::Xaml::Application::Start(
        [](std::shared_ptr<Windows::UI::Xaml::ApplicationInitializationCallbackParams> const&) {
            // The platform keeps the application object as the running application.
            Windows::Foundation::make<App>();
        });
}

} // namespace Velt::Desktop
