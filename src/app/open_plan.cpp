/*
 * Supplies the program's single plan holder, built on first use.
 */
#include "app/open_plan.hpp"

namespace brindlery::app {

OpenPlan& OpenPlan::shared() {
    static OpenPlan plan;
    return plan;
}

}  // namespace brindlery::app
