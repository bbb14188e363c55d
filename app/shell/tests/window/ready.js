// Nothing to do: the shell has already waited for the clickable home screen.
return performance.now();
