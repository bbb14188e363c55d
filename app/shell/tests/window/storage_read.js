// Second run: the name is still there.
const name = localStorage.getItem("pokerProfileName");
if (name !== "Ada Lovelace") throw new Error("pokerProfileName is " + JSON.stringify(name));
return { read: name };
