// Replaced by the UCI file module.
