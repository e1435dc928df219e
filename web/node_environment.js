// Run before main() in the programs for Node: they see the process's
// environment (SOURCE_DATE_EPOCH, LC_ALL, ...) as the native programs do,
// not the runtime's stand-in.
Module['preRun'] = [].concat(Module['preRun'] || [], () => Object.assign(ENV, process.env));
