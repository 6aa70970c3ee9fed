#pragma once

// Product identity, used wherever the product names itself.
inline constexpr char APP_NAME[] = "Corvane";
inline constexpr char APP_VERSION[] = "1.0.0";
inline constexpr char APP_USER_MODEL_ID[] = "Mervask.Corvane";
