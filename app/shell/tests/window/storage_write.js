// First run: the player's name goes into local storage.
localStorage.setItem("pokerProfileName", "Ada Lovelace");
return { wrote: localStorage.getItem("pokerProfileName") };
