// Marks the model archive; the bindings add their units beside it.
namespace selvar::model { extern const char* const kModel = "cfdv33"; }
